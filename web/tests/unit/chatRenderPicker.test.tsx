import { fireEvent, render, screen, within } from '@testing-library/react';
import { useRef, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { EmojiPicker, insertEmojiCode } from '../../core/chat/render';

// No emoji set: the picker must still draw every code, from its characters.
vi.mock('../../core/config', () => ({
  config: { rpcUrl: '/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

// The composer as the widget builds it: text field and picker inside one container, the
// picked code inserted where the caret is.
function Composer({
  locale = 'en',
  onClose = () => {},
}: {
  locale?: string;
  onClose?: () => void;
}) {
  const containerRef = useRef<HTMLDivElement>(null);
  const fieldRef = useRef<HTMLTextAreaElement>(null);
  const [value, setValue] = useState('ab');
  return (
    <>
      <button type="button">elsewhere</button>
      <div ref={containerRef}>
        <textarea
          aria-label="message"
          ref={fieldRef}
          value={value}
          onChange={(event) => setValue(event.target.value)}
        />
        <EmojiPicker
          open
          locale={locale}
          containerRef={containerRef}
          onClose={onClose}
          onPick={(code) => setValue(insertEmojiCode(fieldRef.current, value, code).value)}
        />
      </div>
    </>
  );
}

const grid = () => screen.getByRole('tabpanel');
const gridCodes = () =>
  within(grid())
    .getAllByRole('button')
    .map((b) => b.getAttribute('aria-label'));

describe('EmojiPicker', () => {
  it.each([
    ['zh', ['表情', '手势', '物件', '节日']],
    ['en', ['Faces', 'Gestures', 'Objects', 'Festival']],
    ['ko', ['Faces', 'Gestures', 'Objects', 'Festival']],
  ])('names its tabs for %s and switches groups', (locale, names) => {
    render(<Composer locale={locale} />);
    const tabs = within(screen.getByRole('tablist')).getAllByRole('tab');
    expect(tabs.map((tab) => tab.getAttribute('aria-label'))).toEqual(names);
    expect(tabs.map((tab) => tab.getAttribute('aria-selected'))).toEqual([
      'true',
      'false',
      'false',
      'false',
    ]);
    expect(gridCodes()).toHaveLength(49);
    expect(gridCodes().slice(0, 3)).toEqual(['微笑', '笑哭', '偷笑']);

    fireEvent.click(tabs[3]);
    expect(tabs.map((tab) => tab.getAttribute('aria-selected'))).toEqual([
      'false',
      'false',
      'false',
      'true',
    ]);
    expect(gridCodes()).toEqual(['晚安', '太阳', '庆祝', '烟花', '爆竹', '红包', '元宝', '发财']);
    expect(grid().getAttribute('aria-labelledby')).toBe(tabs[3].id);
  });

  it('inserts the picked code at the caret, drawn from its characters offline', () => {
    render(<Composer />);
    const field = screen.getByRole('textbox', { name: 'message' }) as HTMLTextAreaElement;
    const smile = screen.getByRole('button', { name: '微笑' });
    expect(smile.textContent).toBe('🙂');
    expect(smile.querySelector('img')).toBeNull();

    field.setSelectionRange(1, 1);
    fireEvent.click(smile);
    expect(field.value).toBe('a[微笑]b');

    field.setSelectionRange(0, 1);
    fireEvent.click(screen.getByRole('tab', { name: 'Gestures' }));
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(field.value).toBe('[OK][微笑]b');
  });

  it('closes on a press outside the composer or on Escape, not on one inside', () => {
    const onClose = vi.fn();
    render(<Composer onClose={onClose} />);
    fireEvent.mouseDown(screen.getByRole('textbox', { name: 'message' }));
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Objects' }));
    fireEvent.mouseDown(screen.getByRole('button', { name: '微笑' }));
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.mouseDown(screen.getByRole('button', { name: 'elsewhere' }));
    expect(onClose).toHaveBeenCalledTimes(1);

    fireEvent.keyDown(screen.getByRole('button', { name: '微笑' }), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('draws nothing and listens to nothing while closed', () => {
    const onClose = vi.fn();
    const containerRef = { current: null };
    render(
      <EmojiPicker
        open={false}
        locale="en"
        onPick={() => {}}
        onClose={onClose}
        containerRef={containerRef}
      />,
    );
    expect(screen.queryByRole('tablist')).toBeNull();
    fireEvent.mouseDown(document.body);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('moves through the grid with the arrow keys, eight codes to a row', () => {
    render(<Composer />);
    const buttons = within(grid()).getAllByRole('button');
    buttons[0].focus();
    const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
    press('ArrowRight');
    expect(document.activeElement).toBe(buttons[1]);
    press('ArrowDown');
    expect(document.activeElement).toBe(buttons[9]);
    press('ArrowUp');
    press('ArrowLeft');
    press('ArrowLeft');
    expect(document.activeElement).toBe(buttons[0]);
    press('End');
    expect(document.activeElement).toBe(buttons[buttons.length - 1]);
    press('ArrowDown');
    expect(document.activeElement).toBe(buttons[buttons.length - 1]);
  });
});
