import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DesktopChrome } from '../../core/chrome/DesktopChrome';

const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15';
const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15';

describe('DesktopChrome', () => {
  it.each<[string, Record<string, unknown>, string, boolean]>([
    ['desktop host', { hostBridge: {} }, MAC, true],
    ['user-agent token on a Mac', {}, `${MAC} LumoraApp/1.0 (desktop; macos)`, true],
    ['plain browser', {}, MAC, false],
    ['mobile shell', { mobileBridge: { isNativePlatform: () => true } }, IPHONE, false],
  ])('%s', (_name, globals, ua, shown) => {
    for (const [name, value] of Object.entries(globals)) vi.stubGlobal(name, value);
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
    const { container } = render(<DesktopChrome />);
    expect(container.querySelector('[data-window-drag-region]') !== null).toBe(shown);
  });
});
