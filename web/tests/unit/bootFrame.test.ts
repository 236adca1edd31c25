import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { opensHome, showBootFrame, startMainScript } from '../../app/bootFrame/bootScript';
import { BOOT_FRAME_HOLDER_ID, MAIN_SCRIPT_META } from '../../app/bootFrame/bootFrameIds';
import { AUDIT_MODE_STORAGE_KEY, startedFromBootFrame } from '../../core/bootFrame';

const MAC_HOST = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) LumoraApp/1.0 (desktop; macos)';
const LINUX_BROWSER = 'Mozilla/5.0 (X11; Linux x86_64) Chrome/130.0';

// A boot document as the build writes it: the page's root, one template per language and
// title-bar style (only two here), the meta element naming the main script.
function bootDocument() {
  document.head.innerHTML = `<meta name="${MAIN_SCRIPT_META}" content="/assets/main.js">`;
  document.body.innerHTML = `
    <div id="root"></div>
    <template id="boot-frame-zh-mac"><header data-window-drag-region>万特利</header></template>
    <template id="boot-frame-en-other"><header data-window-drag-region>Vantry</header></template>`;
}

function useAgent(userAgent: string, hostBridge = false) {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(userAgent);
  if (hostBridge) vi.stubGlobal('hostBridge', {});
}

function holder() {
  return document.getElementById(BOOT_FRAME_HOLDER_ID);
}

// What the page's own first complete frame adds to its root.
function drawPageFrame(root: HTMLElement, { home = true } = {}) {
  root.innerHTML = `
    <header data-window-drag-region>Vantry</header>
    <aside data-chrome-sidebar="expanded"><nav></nav></aside>
    <main>${home ? '<section data-screen="home"><h1>Title</h1></section>' : ''}</main>`;
}

beforeEach(() => {
  bootDocument();
  window.location.hash = '';
  document.documentElement.removeAttribute('data-boot-frame');
  document.documentElement.removeAttribute('data-app-shell');
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('opensHome', () => {
  it.each([
    ['', true],
    ['#', true],
    ['#/', true],
    ['#/?ref=mail', true],
    ['#/orders/search', false],
    ['#/admin', false],
  ])('%j → %s', (hash, expected) => {
    expect(opensHome(hash)).toBe(expected);
  });
});

describe('showBootFrame', () => {
  it('draws the stored language’s frame before the root, inert, and stamps the shell', () => {
    useAgent(MAC_HOST);
    localStorage.setItem('lumora:locale', 'zh');
    expect(showBootFrame(window)).toBe(true);
    const frame = holder();
    expect(frame?.nextElementSibling?.id).toBe('root');
    expect(frame?.hasAttribute('inert')).toBe(true);
    expect(frame?.textContent).toBe('万特利');
    expect(document.documentElement.getAttribute('data-app-shell')).toBe('desktopShell');
    expect(startedFromBootFrame()).toBe(true);
  });

  it('picks the title bar by system: a desktop host on Linux draws its own window buttons', () => {
    useAgent(LINUX_BROWSER, true);
    localStorage.setItem('lumora:locale', 'en');
    expect(showBootFrame(window)).toBe(true);
    expect(holder()?.textContent).toBe('Vantry');
  });

  it.each([
    ['a plain browser', () => useAgent(LINUX_BROWSER)],
    ['another screen than home', () => ((window.location.hash = '#/account'), useAgent(MAC_HOST))],
    [
      'a catalogue last seen in audit mode',
      () => (localStorage.setItem(AUDIT_MODE_STORAGE_KEY, '1'), useAgent(MAC_HOST)),
    ],
    [
      'no template for the language',
      () => (localStorage.setItem('lumora:locale', 'ko'), useAgent(MAC_HOST)),
    ],
  ])('draws nothing in %s', (_name, arrange) => {
    arrange();
    expect(showBootFrame(window)).toBe(false);
    expect(holder()).toBeNull();
    expect(startedFromBootFrame()).toBe(false);
  });

  it('leaves once the page has drawn its own title bar, sidebar and home header', async () => {
    useAgent(MAC_HOST);
    showBootFrame(window);
    const root = document.getElementById('root')!;
    root.innerHTML = '<header data-window-drag-region>Vantry</header>';
    await Promise.resolve();
    expect(holder()).not.toBeNull();
    drawPageFrame(root);
    await vi.waitFor(() => expect(holder()).toBeNull());
  });

  it('leaves without a home header when the page has moved to another screen', async () => {
    useAgent(MAC_HOST);
    showBootFrame(window);
    window.location.hash = '#/orders/search';
    drawPageFrame(document.getElementById('root')!, { home: false });
    await vi.waitFor(() => expect(holder()).toBeNull());
  });
});

describe('startMainScript', () => {
  // Scripts added to the head are caught before the test document would try to load them.
  let added: Node[] = [];
  beforeEach(() => {
    added = [];
    vi.spyOn(document.head, 'appendChild').mockImplementation(<T extends Node>(node: T) => {
      added.push(node);
      return node;
    });
  });
  function mainScripts() {
    return added
      .filter((node): node is HTMLScriptElement => node instanceof HTMLScriptElement)
      .filter((script) => script.type === 'module')
      .map((script) => script.getAttribute('src'));
  }

  it('starts the main script at once without a frame', () => {
    startMainScript(window, false);
    expect(mainScripts()).toEqual(['/assets/main.js']);
  });

  it('with a frame, waits for its first picture, then starts the script once', () => {
    vi.useFakeTimers();
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => {
      frames.push(callback);
      return 1;
    });
    startMainScript(window, true);
    expect(mainScripts()).toEqual([]);
    frames[0](0);
    expect(mainScripts()).toEqual([]);
    vi.advanceTimersByTime(0);
    expect(mainScripts()).toEqual(['/assets/main.js']);
    vi.advanceTimersByTime(1000);
    expect(mainScripts()).toHaveLength(1);
  });

  it('starts anyway when no picture comes (a hidden window has no animation frames)', () => {
    vi.useFakeTimers();
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 1);
    startMainScript(window, true);
    vi.advanceTimersByTime(1000);
    expect(mainScripts()).toEqual(['/assets/main.js']);
  });
});
