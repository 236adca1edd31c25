import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { rpcQueryKey } from '../../core/rpc/hooks';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { AccountScreen } from '../../shop/account/AccountScreen';
import { fakeAccountService, renderAccount, settle, T } from './accountHarness';
import { stubMobileShell } from './chromeHarness';
import { stubFetch } from './helpers';

// The page talks to the service on its own origin here, whatever the build machine's settings.
vi.mock('../../core/config', () => ({
  config: { rpcUrl: '/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

const scrollTo = (y: number) =>
  Object.defineProperty(window, 'scrollY', { value: y, configurable: true });

afterEach(() => {
  vi.useRealTimers();
  scrollTo(0);
});

const POLL_KEY = rpcQueryKey('customerService.poll', { sessionId: 's1', sinceId: 0 }, 'query');

/** The signed-in account screen of the mobile shell, on fake clocks. */
async function openMobileAccount() {
  vi.useFakeTimers();
  const impact = vi.fn();
  stubMobileShell({ Haptics: { impact } });
  const fetchMock = stubFetch({ version: '1.0.0' });
  const service = fakeAccountService({ accounts: { tok: { email: 'm@example.com' } } });
  const queryClient = createStorefrontQueryClient();
  // A support conversation the chat has been polling.
  queryClient.setQueryData(POLL_KEY, { messages: [], status: 'ai' });
  await renderAccount(<AccountScreen />, { service, token: 'tok', queryClient });
  await settle();
  screen.getByText('m@example.com');
  return { impact, fetchMock, service, queryClient };
}

const content = () => document.querySelector<HTMLElement>('[data-pull-content]')!;
const indicator = () => document.querySelector<HTMLElement>('[data-pull-phase]')!;
const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const touch = (type: 'touchStart' | 'touchMove', y: number) =>
  fireEvent[type](window, { touches: [{ clientY: y }] });
const release = () => fireEvent.touchEnd(window, { touches: [] });

/** A finger from y = 100 down through `path` (distances), without letting go. */
function pull(...path: number[]) {
  touch('touchStart', 100);
  for (const d of path) touch('touchMove', 100 + d);
}

describe('pull-to-refresh on the mobile account screen', () => {
  it.each<[number, number, string, string, number]>([
    [20, 10, T.pullToRefresh, 'pulling', 0.25],
    [80, 40, T.pullToRefresh, 'pulling', 1],
    [95, 47.5, T.pullToRefresh, 'pulling', 1],
    [96, 48, T.releaseToRefresh, 'armed', 1],
    [300, 96, T.releaseToRefresh, 'armed', 1],
  ])('a pull of %i px moves the content %f px: %s', async (d, offset, text, phase, opacity) => {
    await openMobileAccount();
    pull(d / 2, d);
    expect(content().style.transform).toBe(`translateY(${offset}px)`);
    expect(content().style.transition).toBe('none');
    expect(indicator().dataset.pullPhase).toBe(phase);
    expect(indicator().textContent).toBe(text);
    expect(Number(indicator().style.opacity)).toBe(opacity);
  });

  it('90 px springs back without refreshing', async () => {
    const { fetchMock, service, queryClient } = await openMobileAccount();
    const reads = service.calls('account.me').length;
    pull(45, 90);
    release();
    expect(content().style.transform).toBe('translateY(0px)');
    expect(content().style.transition).toContain('0.28s');
    expect(indicator().dataset.pullPhase).toBe('idle');
    await tick(5000);
    expect(service.calls('account.me')).toHaveLength(reads);
    expect(queryClient.getQueryState(POLL_KEY)?.isInvalidated).toBe(false);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('100 px refreshes: "Refreshing…" at 52 px for at least 600 ms, then "Updated" for 900 ms', async () => {
    const { fetchMock, service, queryClient } = await openMobileAccount();
    const reads = service.calls('account.me').length;
    pull(50, 100);
    release();
    expect(indicator().textContent).toBe(T.refreshing);
    expect(content().style.transform).toBe('translateY(52px)');
    // The account, the support chat and the update check are all asked again at once.
    await settle();
    expect(service.calls('account.me')).toHaveLength(reads + 1);
    expect(queryClient.getQueryState(POLL_KEY)?.isInvalidated).toBe(true);
    expect(String(fetchMock.mock.calls[0]?.[0])).toContain('/api/app/version');

    // Everything answered at once, yet the spinner stays its minimum time.
    await tick(598);
    expect(indicator().textContent).toBe(T.refreshing);
    // No second pull while it runs.
    pull(50, 200);
    expect(content().style.transform).toBe('translateY(52px)');
    release();
    await tick(2);
    expect(indicator().textContent).toBe(T.refreshed);
    await tick(899);
    expect(indicator().textContent).toBe(T.refreshed);
    await tick(1);
    expect(indicator().dataset.pullPhase).toBe('idle');
    expect(content().style.transform).toBe('translateY(0px)');
    expect(service.calls('account.me')).toHaveLength(reads + 1);
  });

  it('a failing refresh still ends with "Updated"', async () => {
    const { service } = await openMobileAccount();
    service.client.query.mockRejectedValue(new Error('offline'));
    pull(100);
    release();
    await tick(600);
    expect(indicator().textContent).toBe(T.refreshed);
  });

  it('taps once each time the pull crosses 96 px on the way down', async () => {
    const { impact } = await openMobileAccount();
    pull(90, 97, 120, 80, 100);
    expect(impact).toHaveBeenCalledTimes(2);
    expect(impact).toHaveBeenCalledWith({ style: 'MEDIUM' });
  });

  it.each<[string, number, number, number]>([
    ['starts with the page 5 px down', 5, 5, 0],
    ['starts 4 px down, then the page scrolls away', 4, 30, 25],
  ])('no refresh when the pull %s', async (_name, atStart, later, followed) => {
    const { service } = await openMobileAccount();
    const reads = service.calls('account.me').length;
    scrollTo(atStart);
    pull(50);
    expect(content().style.transform).toBe(`translateY(${followed}px)`);
    scrollTo(later);
    touch('touchMove', 250);
    expect(content().style.transform).toBe('translateY(0px)');
    release();
    await tick(2000);
    expect(service.calls('account.me')).toHaveLength(reads);
  });
});
