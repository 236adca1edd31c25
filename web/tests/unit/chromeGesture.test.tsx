import { fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConsoleGesture } from '../../core/chrome/ConsoleGesture';
import { MAC_UA, renderChrome, stubDesktopHost, stubMobileShell } from './chromeHarness';

function Page() {
  return (
    <>
      <main className="site-main">content</main>
      <ConsoleGesture />
    </>
  );
}

const main = () => document.querySelector<HTMLElement>('main.site-main')!;
const pill = () => screen.queryByRole('status');

afterEach(() => {
  document.documentElement.style.userSelect = '';
});

/** A finger pull from y = 100 down by `distance`, in steps, without letting go. */
function touchPull(distance: number) {
  fireEvent.touchStart(window, { touches: [{ clientY: 100 }] });
  for (const d of [distance / 2, distance]) {
    fireEvent.touchMove(window, { touches: [{ clientY: 100 + d }] });
  }
}

/** A mouse press in the main area at y = 100, moved down by `distance`, without letting go. */
function mousePull(distance: number) {
  fireEvent.mouseDown(main(), { button: 0, clientY: 100 });
  for (const d of [distance / 2, distance]) {
    fireEvent.mouseMove(window, { clientY: 100 + d });
  }
}

describe('pull-down into the console', () => {
  it.each<['touch' | 'mouse', number, string]>([
    ['touch', 189, '/'],
    ['touch', 190, '/admin'],
    ['mouse', 189, '/'],
    ['mouse', 190, '/admin'],
    ['mouse', 400, '/admin'],
  ])('%s pull of %i px → %s', async (input, distance, after) => {
    if (input === 'touch') stubMobileShell({ Haptics: { impact: vi.fn() } });
    else stubDesktopHost();
    const { location } = await renderChrome(<Page />);
    if (input === 'touch') touchPull(distance);
    else mousePull(distance);

    const offset = Math.min(distance * 0.5, 140);
    expect(main().style.transform).toBe(`translateY(${offset}px)`);
    expect(main().style.transition).toBe('none');
    expect(pill()?.textContent).toBe(distance >= 190 ? 'Release for console' : 'Pull for console');

    if (input === 'touch') fireEvent.touchEnd(window, { touches: [] });
    else fireEvent.mouseUp(window, { button: 0 });
    expect(location()).toBe(after);
    expect(pill()).toBeNull();
    if (after === '/') {
      // Released short of the mark: the main area springs back.
      expect(main().style.transform).toBe('translateY(0px)');
      expect(main().style.transition).toContain('0.28s cubic-bezier(0.22, 1, 0.36, 1)');
    }
  });

  it('a mouse pull starting with the main area scrolled 5 px down does nothing', async () => {
    stubDesktopHost();
    const { location } = await renderChrome(<Page />);
    main().scrollTop = 5;
    mousePull(300);
    fireEvent.mouseUp(window, { button: 0 });
    expect(main().style.transform).toBe('');
    expect(location()).toBe('/');
  });

  it('the mouse must move 10 px down before the pull starts and text selection stops', async () => {
    stubDesktopHost();
    await renderChrome(<Page />);
    fireEvent.mouseDown(main(), { button: 0, clientY: 100 });
    fireEvent.mouseMove(window, { clientY: 109 });
    expect(main().style.transform).toBe('');
    expect(pill()).toBeNull();
    expect(document.documentElement.style.userSelect).toBe('');
    const move = fireEvent.mouseMove(window, { clientY: 110 });
    expect(move).toBe(false); // the move's default (selecting text) is suppressed
    expect(main().style.transform).toBe('translateY(5px)');
    expect(document.documentElement.style.userSelect).toBe('none');
    fireEvent.mouseUp(window, { button: 0 });
    expect(document.documentElement.style.userSelect).toBe('');
  });

  it('a press after a release the page never saw starts afresh', async () => {
    stubDesktopHost();
    await renderChrome(<Page />);
    mousePull(100);
    expect(document.documentElement.style.userSelect).toBe('none');
    // The button went up outside the window; the next press must not inherit that pull.
    fireEvent.mouseDown(main(), { button: 0, clientY: 300 });
    expect(document.documentElement.style.userSelect).toBe('');
    expect(main().style.transform).toBe('translateY(0px)');
    expect(pill()).toBeNull();
  });

  it('ignores presses outside the main area and with other buttons', async () => {
    stubDesktopHost();
    await renderChrome(<Page />);
    fireEvent.mouseDown(document.body, { button: 0, clientY: 100 });
    fireEvent.mouseMove(window, { clientY: 400 });
    fireEvent.mouseDown(main(), { button: 2, clientY: 100 });
    fireEvent.mouseMove(window, { clientY: 400 });
    expect(main().style.transform).toBe('');
  });

  it('a touch pull resets when the page scrolls away from the top', async () => {
    stubMobileShell();
    const { location } = await renderChrome(<Page />);
    touchPull(120);
    expect(pill()).not.toBeNull();
    vi.spyOn(window, 'scrollY', 'get').mockReturnValue(30);
    fireEvent.touchMove(window, { touches: [{ clientY: 400 }] });
    expect(pill()).toBeNull();
    fireEvent.touchEnd(window, { touches: [] });
    expect(location()).toBe('/');
  });

  it('pulling back up disarms; the haptic fires once per arming', async () => {
    const impact = vi.fn(async () => {});
    stubMobileShell({ Haptics: { impact } });
    const { location } = await renderChrome(<Page />);
    fireEvent.touchStart(window, { touches: [{ clientY: 100 }] });
    for (const y of [300, 320, 200, 310, 100]) {
      fireEvent.touchMove(window, { touches: [{ clientY: y }] });
    }
    expect(impact).toHaveBeenCalledTimes(2);
    expect(impact).toHaveBeenCalledWith({ style: 'MEDIUM' });
    expect(main().style.transform).toBe('translateY(0px)');
    fireEvent.touchEnd(window, { touches: [] });
    expect(location()).toBe('/');
  });

  it('without the haptics plug-in the phone vibrates for 28 ms', async () => {
    const vibrate = vi.fn(() => true);
    Object.defineProperty(navigator, 'vibrate', { value: vibrate, configurable: true });
    try {
      stubMobileShell();
      await renderChrome(<Page />);
      touchPull(200);
      expect(vibrate).toHaveBeenCalledWith(28);
    } finally {
      Reflect.deleteProperty(navigator, 'vibrate');
    }
  });

  it('only on the home screen', async () => {
    stubDesktopHost();
    await renderChrome(<Page />, { path: '/categories' });
    mousePull(300);
    expect(main().style.transform).toBe('');
    expect(pill()).toBeNull();
  });
});

describe('console shortcut', () => {
  const settings = {
    'desktop host': () => stubDesktopHost(),
    'mobile shell': () => stubMobileShell(),
    'plain browser': () => vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(MAC_UA),
  };

  it.each<[keyof typeof settings, boolean]>([
    ['desktop host', true],
    ['mobile shell', true],
    ['plain browser', false],
  ])('Ctrl+Shift+Alt+A in the %s opens the console: %s', async (setting, opens) => {
    settings[setting]();
    const { location } = await renderChrome(<Page />, { path: '/orders/search' });
    const key = { key: 'A', ctrlKey: true, shiftKey: true, altKey: true };
    const notPrevented = fireEvent.keyDown(window, key);
    expect(location()).toBe(opens ? '/admin' : '/orders/search');
    expect(notPrevented).toBe(!opens);
  });
});
