import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { App } from '../../app/App';
import { RUNTIME_CONFIG_PATH } from '../../core/runtimeConfig';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { flushPromises, openAt, stubFetch } from './helpers';

vi.mock('../../core/chat/SupportWidget', () => ({
  SupportWidget: () => <div data-testid="support-widget" />,
}));

// A home screen that is only the notice and its button: the catalogue is not what is tested here.
vi.mock('../../shop/home/HomeScreen', async () => {
  const { useState } = await import('react');
  const { NoticeDialog } = await import('../../shop/home/NoticeDialog');
  return {
    HomeScreen: function NoticeOnlyHome() {
      const [open, setOpen] = useState(false);
      return (
        <section data-screen="home">
          <button onClick={() => setOpen(true)}>Open notice</button>
          <NoticeDialog open={open} onOpenChange={setOpen} />
        </section>
      );
    },
  };
});

const widget = () => document.querySelector('[data-testid="support-widget"]');

describe('runtime configuration', () => {
  it.each<[string, unknown, number, boolean]>([
    ['enabled', { customerServiceEnabled: true }, 200, true],
    ['disabled by a boolean false', { customerServiceEnabled: false }, 200, false],
    ['the string "false" is ignored', { customerServiceEnabled: 'false' }, 200, true],
    ['a missing field is ignored', { other: false }, 200, true],
    ['a null body is ignored', null, 200, true],
    ['a failed status is ignored', { customerServiceEnabled: false }, 503, true],
    ['a body that is not JSON is ignored', 'not json', 200, true],
    ['a network error is silent', new TypeError('Failed to fetch'), 200, true],
  ])('%s', async (_name, answer, status, shown) => {
    let release!: () => void;
    const fetchMock = stubFetch(answer, status, new Promise((resolve) => (release = resolve)));
    const error = vi.spyOn(console, 'error');
    openAt('#/');
    render(<App />);
    // The widget is there before any answer arrives.
    await waitFor(() => {
      expect(widget()).not.toBeNull();
      expect(fetchMock).toHaveBeenCalledWith(serviceUrl(RUNTIME_CONFIG_PATH));
    });
    release();
    // Every answer read (or failed), then the cache's notification and the re-render: the
    // verdict waits for the page to have taken the answer in, however slow the machine.
    await act(async () => {
      const answers = await Promise.allSettled(fetchMock.mock.results.map((r) => r.value));
      await Promise.allSettled(
        answers.map((a) => (a.status === 'fulfilled' ? a.value.json() : undefined)),
      );
      await flushPromises();
      await flushPromises();
    });
    expect(widget() !== null).toBe(shown);
    expect(error).not.toHaveBeenCalled();
  });

  it('is asked for once while the layout, the chat and the notice all read it', async () => {
    let release!: () => void;
    const answer = { customerServiceEnabled: true, supportTelegram: 'lumora_help' };
    const fetchMock = stubFetch(answer, 200, new Promise((resolve) => (release = resolve)));
    const configCalls = () =>
      fetchMock.mock.calls.filter(([input]) => String(input) === serviceUrl(RUNTIME_CONFIG_PATH));
    openAt('#/');
    render(<App />);
    await waitFor(() => expect(configCalls()).toHaveLength(1));
    // The notice opens while the layout's request is still in flight.
    fireEvent.click(await screen.findByRole('button', { name: 'Open notice' }));
    const notice = await screen.findByRole('dialog');
    release();
    const link = await within(notice).findByRole('link', { name: '@lumora_help' });
    expect(link.getAttribute('href')).toBe('https://t.me/lumora_help');
    expect(widget()).not.toBeNull();

    // Opened again, it reads the kept answer.
    fireEvent.keyDown(notice, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'Open notice' }));
    expect(within(await screen.findByRole('dialog')).getByRole('link')).toBeTruthy();
    await act(flushPromises);
    expect(configCalls()).toHaveLength(1);
  });
});
