import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import { RUNTIME_CONFIG_PATH } from '../../core/runtimeConfig';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { NoticeDialog } from '../../shop/home/NoticeDialog';
import { flushPromises, stubFetch } from './helpers';
import { preferReducedMotion, renderShop } from './homeHarness';

function NoticeButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Open notice</button>
      <NoticeDialog open={open} onOpenChange={setOpen} />
    </>
  );
}

/** Opens the notice and waits until the runtime configuration has been asked for and answered. */
async function openNotice(fetchMock: ReturnType<typeof stubFetch>, asked: number) {
  fireEvent.click(screen.getByRole('button', { name: 'Open notice' }));
  const dialog = await screen.findByRole('dialog', { name: 'Please Read Before Ordering' });
  await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(asked));
  await act(flushPromises);
  return dialog;
}

async function closeNotice(dialog: HTMLElement) {
  fireEvent.keyDown(dialog, { key: 'Escape' });
  await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
}

beforeEach(() => {
  preferReducedMotion();
});

describe('the support line of the notice', () => {
  it.each<[string, unknown, string | null]>([
    ['a handle', { supportTelegram: 'lumora_help' }, 'lumora_help'],
    ['a handle written with its at sign', { supportTelegram: ' @lumora_help ' }, 'lumora_help'],
    ['no such field', { customerServiceEnabled: true }, null],
    ['an empty handle', { supportTelegram: '' }, null],
    ['blanks only', { supportTelegram: '   ' }, null],
    ['a lone at sign', { supportTelegram: '@' }, null],
    ['something that is not a user name', { supportTelegram: 'x" onclick="y' }, null],
    ['a handle that is not text', { supportTelegram: 42 }, null],
  ])('with %s', async (_name, answer, handle) => {
    const fetchMock = stubFetch(answer);
    await renderShop(<NoticeButton />);
    const dialog = await openNotice(fetchMock, 1);
    expect(fetchMock).toHaveBeenCalledWith(serviceUrl(RUNTIME_CONFIG_PATH));
    if (handle === null) {
      expect(within(dialog).queryByRole('link')).toBeNull();
      expect(dialog.textContent).not.toContain('Support Tg');
    } else {
      const link = within(dialog).getByRole('link', { name: `@${handle}` });
      expect(link.getAttribute('href')).toBe(`https://t.me/${handle}`);
      expect(link.getAttribute('rel')).toContain('noopener');
      expect(dialog.textContent).toContain(`Support Tg: @${handle}`);
    }
  });

  it('asks once per page when the answer came, however often the notice opens', async () => {
    const fetchMock = stubFetch({ customerServiceEnabled: true });
    await renderShop(<NoticeButton />);
    await closeNotice(await openNotice(fetchMock, 1));
    const again = await openNotice(fetchMock, 1);
    expect(within(again).queryByRole('link')).toBeNull();
  });

  it.each<[string, unknown, number]>([
    ['an error status', { supportTelegram: 'lumora_help' }, 503],
    ['a network failure', new TypeError('Failed to fetch'), 200],
  ])('asks again on the next opening after %s', async (_name, failure, status) => {
    const failing = stubFetch(failure, status);
    await renderShop(<NoticeButton />);
    const first = await openNotice(failing, 1);
    expect(within(first).queryByRole('link')).toBeNull();
    await closeNotice(first);

    const answering = stubFetch({ supportTelegram: 'lumora_help' });
    const second = await openNotice(answering, 1);
    expect(within(second).getByRole('link', { name: '@lumora_help' })).toBeTruthy();
  });
});
