import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ChatImage,
  ChatText,
  ImagePreview,
  MessageBubble,
  type MessageBubbleProps,
} from '../../core/chat/render';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';

const settings = vi.hoisted(() => ({
  rpcUrl: 'https://shop.example/v2/rpc',
  sealKey: '',
  geocodeUrl: '',
  emojiBase: 'https://emoji.example/set',
}));
vi.mock('../../core/config', () => ({ config: settings }));

const picture = (name: string) => `https://emoji.example/set/emoji_${name}.png?width=96&height=96`;

beforeEach(() => {
  settings.emojiBase = 'https://emoji.example/set';
});

describe('ChatText', () => {
  it('falls back to characters when a picture fails, and skips that picture afterwards', () => {
    const first = render(<ChatText text="赞一个[点赞]" />);
    const img = first.getByRole('img');
    expect(img.getAttribute('src')).toBe(picture('thumbsup_v2'));
    expect(img.getAttribute('title')).toBe('点赞');
    expect(img.getAttribute('alt')).toBe('👍');

    fireEvent.error(img);
    expect(first.queryByRole('img')).toBeNull();
    expect(first.container.textContent).toBe('赞一个👍');
    first.unmount();

    // 强 shares the failed picture: it goes straight to its characters, as does 点赞 again.
    const later = render(<ChatText text="[强] [点赞]" />);
    expect(later.queryByRole('img')).toBeNull();
    expect(later.container.textContent).toBe('👍 👍');
  });

  it('shows the bracketed code when a failed picture has no characters to fall back on', () => {
    const view = render(<ChatText text="[谢谢]" />);
    fireEvent.error(view.getByRole('img'));
    expect(view.container.textContent).toBe('[谢谢]');
  });

  it('draws characters without any request when no emoji set is configured', () => {
    settings.emojiBase = '';
    const view = render(<ChatText text="[微笑] [饥饿] [鼓掌]" />);
    expect(view.container.querySelector('img')).toBeNull();
    expect(view.container.textContent).toBe('🙂 😋 👏');
  });

  it('shows markup in a message as the characters it is made of', () => {
    settings.emojiBase = '';
    const hostile =
      '<img src=x onerror=alert(1)><script>alert(1)</script>\n' +
      '<a href="javascript:alert(1)">x</a> &lt;b&gt; [微笑]';
    const view = render(<ChatText text={hostile} />);
    const root = view.container.firstElementChild as HTMLElement;
    // The only element inside is the fallback of the one emoji.
    expect([...root.querySelectorAll('*')].map((el) => el.tagName)).toEqual(['SPAN']);
    expect(root.textContent).toBe(hostile.replace('[微笑]', '🙂'));
  });
});

describe('ChatImage', () => {
  it('goes from loading to loaded, and back to loading for a new address', () => {
    const onPreview = vi.fn();
    const view = render(
      <ChatImage url="/api/support/files/a.png" alt="Picture" onPreview={onPreview} />,
    );
    const button = view.getByRole('button', { name: 'Picture' });
    const face = button.firstElementChild as HTMLElement;
    expect(face.getAttribute('aria-busy')).toBe('true');

    fireEvent.load(view.container.querySelector('img')!);
    expect(face.hasAttribute('aria-busy')).toBe(false);
    fireEvent.click(button);
    expect(onPreview).toHaveBeenCalledWith('https://shop.example/v2/api/support/files/a.png');

    view.rerender(
      <ChatImage url="https://cdn.example/b.png" alt="Picture" onPreview={onPreview} />,
    );
    expect(view.getByRole('button').firstElementChild!.getAttribute('aria-busy')).toBe('true');
    expect(view.container.querySelector('img')!.getAttribute('src')).toBe(
      'https://cdn.example/b.png',
    );
  });

  it.each([
    ['a picture that fails to load', 'https://cdn.example/gone.png'],
    ['an address that is refused', 'javascript:alert(1)'],
  ])('shows the broken state for %s', (_name, url) => {
    const onPreview = vi.fn();
    const view = render(<ChatImage url={url} alt="Picture" onPreview={onPreview} />);
    const img = view.container.querySelector('img');
    if (img) fireEvent.error(img);
    expect(view.container.querySelector('img')).toBeNull();
    const button = view.getByRole('button', { name: 'Picture' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(view.container.innerHTML).not.toContain('javascript');
    fireEvent.click(button);
    expect(onPreview).not.toHaveBeenCalled();
  });

  it('is a plain picture without a preview (the composer thumbnail)', () => {
    const view = render(
      <ChatImage url="/api/support/files/p.png" alt="Pending" variant="thumbnail" />,
    );
    expect(view.queryByRole('button')).toBeNull();
    fireEvent.error(view.container.querySelector('img')!);
    expect(view.getByRole('img', { name: 'Pending' }).tagName).toBe('SPAN');
  });
});

const bubble = (props: Partial<MessageBubbleProps>): MessageBubbleProps => ({
  role: 'assistant',
  content: '',
  timeText: '09:05',
  agentFallbackLabel: 'Agent online',
  imageAlt: 'Picture',
  ...props,
});

describe('MessageBubble', () => {
  it.each<[string, Partial<MessageBubbleProps>, string[]]>([
    [
      'system: text only',
      { role: 'system', content: 'Chat closed', agentName: 'Ann' },
      ['Chat closed'],
    ],
    [
      'agent: name first',
      { role: 'agent', content: 'hi', agentName: 'Ann' },
      ['Ann', 'hi', '09:05'],
    ],
    [
      'agent: fallback label',
      { role: 'agent', content: 'hi', agentName: ' ' },
      ['Agent online', 'hi', '09:05'],
    ],
    ['assistant: no name', { role: 'assistant', content: 'hi', agentName: 'Ann' }, ['hi', '09:05']],
    ['no text box without parts', { role: 'assistant', content: '@_all ' }, ['09:05']],
    ['no time label without time', { role: 'user', content: 'hi', timeText: '' }, ['hi']],
    [
      'picture, text, time, read state',
      {
        role: 'user',
        content: 'look',
        imageUrl: '/api/support/files/a.png',
        readState: 'delivered',
        readLabels: { read: 'Read', delivered: 'Delivered' },
      },
      ['', 'look', '09:05', 'Delivered'],
    ],
  ])('%s', (_name, props, pieces) => {
    const view = render(<MessageBubble {...bubble(props)} />);
    const root = view.container.firstElementChild as HTMLElement;
    const column = (
      props.role === 'system' ? root.parentElement : root.firstElementChild
    ) as HTMLElement;
    expect([...column.children].map((child) => child.textContent)).toEqual(pieces);
    if (props.imageUrl) {
      const img = within(column).getByRole('img', { name: 'Picture' });
      expect(column.firstElementChild!.contains(img)).toBe(true);
    }
  });
});

const table = async () => ({
  default: { support: { imagePreviewAria: 'Picture preview', imageClose: 'Close preview' } },
});
const loaders: TableLoaders = { zh: table, en: table, ja: table, ko: table };

function WithTexts({ children }: { children: ReactNode }) {
  return (
    <LocaleProvider loaders={loaders} builtin={{ zh: {}, en: {} }}>
      {children}
    </LocaleProvider>
  );
}

// What the widget does: the bubble reports the picture, the preview shows it until closed.
function Conversation({ imageUrl }: { imageUrl: string }) {
  const [preview, setPreview] = useState<string | null>(null);
  return (
    <WithTexts>
      <MessageBubble {...bubble({ role: 'agent', imageUrl, onPreview: setPreview })} />
      <ImagePreview src={preview} alt="Picture" onClose={() => setPreview(null)} />
    </WithTexts>
  );
}

describe('ImagePreview', () => {
  async function openPreview() {
    render(<Conversation imageUrl="/api/support/files/big.png" />);
    const opener = await screen.findByRole('button', { name: 'Picture' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog', { name: 'Picture preview' });
    return { opener, dialog };
  }

  it.each([
    ['Escape', () => fireEvent.keyDown(document.activeElement!, { key: 'Escape' })],
    [
      'a click anywhere',
      () => fireEvent.click(screen.getByRole('button', { name: 'Close preview' })),
    ],
  ])('opens over the page and closes with %s, giving focus back', async (_name, close) => {
    const { opener, dialog } = await openPreview();
    expect(dialog.parentElement).toBe(document.body);
    const closeButton = within(dialog).getByRole('button', { name: 'Close preview' });
    expect(document.activeElement).toBe(closeButton);
    expect(within(dialog).getByRole('img').getAttribute('src')).toBe(
      'https://shop.example/v2/api/support/files/big.png',
    );

    act(close);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('refuses to show an address that is not a picture address', async () => {
    render(
      <WithTexts>
        <p>ready</p>
        <ImagePreview src="javascript:alert(1)" onClose={() => {}} />
      </WithTexts>,
    );
    await screen.findByText('ready');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
