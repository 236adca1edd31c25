import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import {
  LocaleProvider,
  useLocale,
  useTexts,
  type TableLoaders,
} from '../../core/i18n/LocaleProvider';
import { mergeMessages } from '../../core/i18n/merge';
import type { MessageTable } from '../../core/i18n/types';

/** Tables named after their language, so the heading tells which layer a text came from. */
const TABLES: Record<string, MessageTable> = {
  zh: { nav: { appTabs: { home: '首页' } } },
  en: { nav: { appTabs: { home: 'Home' } } },
  ja: { nav: { appTabs: { home: 'ホーム' } } },
  ko: { nav: { appTabs: { home: '홈' } } },
};
const BUILTIN = {
  zh: { pay: { title: '扫码支付' }, nav: { appTabs: { home: '内置首页' } } },
  en: { pay: { title: 'Scan to pay' }, nav: { appTabs: { home: 'Built-in home' } } },
};

/** Loaders whose promises the test settles by hand (`release`) or lets settle at once. */
function controlledLoaders(held: string[] = [], failing: string[] = []) {
  const pending = new Map<string, () => void>();
  const make = (code: string) => () =>
    new Promise<{ default: MessageTable }>((resolve, reject) => {
      const settle = () =>
        failing.includes(code)
          ? reject(new Error('chunk failed'))
          : resolve({ default: TABLES[code] });
      if (held.includes(code)) pending.set(code, settle);
      else settle();
    });
  const loaders: TableLoaders = { zh: make('zh'), en: make('en'), ja: make('ja'), ko: make('ko') };
  const release = async (code: string) => {
    await act(async () => pending.get(code)?.());
  };
  return { loaders, release };
}

function Probe() {
  const nav = useTexts('nav');
  const pay = useTexts('pay');
  const { locale, setLocale } = useLocale();
  return (
    <>
      <h1 data-locale={locale}>{nav('appTabs.home')}</h1>
      <p>{pay('title')}</p>
      {['en', 'ja', 'ko', 'zh'].map((code) => (
        <button key={code} onClick={() => setLocale(code)}>
          {code}
        </button>
      ))}
    </>
  );
}

function mount(loaders: TableLoaders) {
  return render(
    <LocaleProvider loaders={loaders} builtin={BUILTIN}>
      <Probe />
    </LocaleProvider>,
  );
}

const click = (name: string) => act(() => screen.getByRole('button', { name }).click());

describe('LocaleProvider', () => {
  it.each<[string, string | null, string, string]>([
    ['nothing stored', null, '首页', '扫码支付'],
    ['stored en', 'en', 'Home', 'Scan to pay'],
    ['stored ja: table over the English built-in layer', 'ja', 'ホーム', 'Scan to pay'],
    ['stored ko', 'ko', '홈', 'Scan to pay'],
    ['an unknown code', 'fr', '首页', '扫码支付'],
  ])('%s', async (_name, stored, heading, payTitle) => {
    if (stored) localStorage.setItem('lumora:locale', stored);
    mount(controlledLoaders().loaders);
    expect((await screen.findByRole('heading')).textContent).toBe(heading);
    expect(screen.getByText(payTitle)).toBeTruthy();
    // Reading never rewrites what the user (or an older build) stored.
    expect(localStorage.getItem('lumora:locale')).toBe(stored);
  });

  it('starts in Chinese when storage cannot be read', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    mount(controlledLoaders().loaders);
    expect((await screen.findByRole('heading')).textContent).toBe('首页');
  });

  it('draws nothing until the first table has settled, then runs on what it has', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { loaders, release } = controlledLoaders(['zh'], ['zh']);
    const { container } = mount(loaders);
    expect(container.innerHTML).toBe('');
    await release('zh');
    // The table failed: the built-in layer alone.
    expect(screen.getByRole('heading').textContent).toBe('内置首页');
  });

  it('keeps the old language while the new table loads, and remembers the choice', async () => {
    const { loaders, release } = controlledLoaders(['ja']);
    mount(loaders);
    const heading = await screen.findByRole('heading');
    click('ja');
    expect(localStorage.getItem('lumora:locale')).toBe('ja');
    expect(heading.textContent).toBe('首页');
    await release('ja');
    expect(heading.textContent).toBe('ホーム');
    expect(heading.dataset.locale).toBe('ja');
  });

  it('lets the latest choice win when an earlier load finishes last', async () => {
    const { loaders, release } = controlledLoaders(['ja']);
    mount(loaders);
    const heading = await screen.findByRole('heading');
    click('ja');
    click('en');
    await vi.waitFor(() => expect(heading.textContent).toBe('Home'));
    await release('ja');
    expect(heading.textContent).toBe('Home');
    // Japanese is loaded now, so going to it is immediate.
    click('ja');
    expect(heading.textContent).toBe('ホーム');
  });

  it('switches to a language whose table fails, on the built-in layer', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    mount(controlledLoaders([], ['ko']).loaders);
    const heading = await screen.findByRole('heading');
    click('ko');
    await vi.waitFor(() => expect(heading.dataset.locale).toBe('ko'));
    expect(heading.textContent).toBe('Built-in home');
  });
});

describe('a language whose table failed', () => {
  /** Loaders whose answer for each language is set, and changed, by the test; every call counted. */
  function switchableLoaders() {
    const failing = new Set<string>();
    const calls: string[] = [];
    const make = (code: string) => async () => {
      calls.push(code);
      if (failing.has(code)) throw new Error('chunk failed');
      return { default: TABLES[code] };
    };
    const loaders: TableLoaders = {
      zh: make('zh'),
      en: make('en'),
      ja: make('ja'),
      ko: make('ko'),
    };
    return { loaders, failing, calls };
  }

  it.each<[string, string]>([
    ['chosen later', 'zh'],
    ['the start-up language', 'ko'],
  ])('is loaded again when chosen again (%s)', async (_name, start) => {
    const code = 'ko';
    vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('lumora:locale', start);
    const { loaders, failing, calls } = switchableLoaders();
    failing.add(code);
    mount(loaders);
    const heading = await screen.findByRole('heading');
    if (start !== code) click(code);
    await vi.waitFor(() => expect(heading.dataset.locale).toBe(code));
    expect(heading.textContent).toBe('Built-in home');

    // Still failing: asked again, and the page keeps its built-in texts.
    click(code);
    await vi.waitFor(() => expect(calls.filter((c) => c === code)).toHaveLength(2));
    await act(async () => {});
    expect(heading.textContent).toBe('Built-in home');

    // The network is back: the next choice brings the table in.
    failing.delete(code);
    click(code);
    await vi.waitFor(() => expect(heading.textContent).toBe('홈'));
    expect(heading.dataset.locale).toBe(code);
    expect(calls.filter((c) => c === code)).toHaveLength(3);

    // Once loaded it is kept: no further loads.
    click('en');
    await vi.waitFor(() => expect(heading.textContent).toBe('Home'));
    click(code);
    expect(heading.textContent).toBe('홈');
    expect(calls.filter((c) => c === code)).toHaveLength(3);
  });

  it('keeps a table that arrived even when a later retry fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const answers: Array<(table: { default: MessageTable } | Error) => void> = [];
    const held = () =>
      new Promise<{ default: MessageTable }>((resolve, reject) =>
        answers.push((answer) => (answer instanceof Error ? reject(answer) : resolve(answer))),
      );
    const { loaders: settled } = controlledLoaders();
    let koFailed = false;
    const loaders: TableLoaders = {
      ...settled,
      ko: () => (koFailed ? held() : Promise.reject(new Error('chunk failed'))),
    };
    mount(loaders);
    const heading = await screen.findByRole('heading');
    click('ko');
    await vi.waitFor(() => expect(heading.dataset.locale).toBe('ko'));
    koFailed = true;
    // Two retries in flight: the first brings the table, the second fails afterwards.
    click('ko');
    click('ko');
    expect(answers).toHaveLength(2);
    await act(async () => answers[0]({ default: TABLES.ko }));
    await act(async () => answers[1](new Error('chunk failed')));
    expect(heading.textContent).toBe('홈');
  });
});

describe('mergeMessages', () => {
  it.each<[string, MessageTable, MessageTable, MessageTable]>([
    ['upper text wins', { a: { x: '1' } }, { a: { x: '2' } }, { a: { x: '2' } }],
    [
      'objects merge key by key',
      { a: { x: '1', y: '1' } },
      { a: { y: '2' } },
      { a: { x: '1', y: '2' } },
    ],
    [
      'nested objects merge',
      { a: { n: { x: '1', y: '1' } } },
      { a: { n: { y: '2' } } },
      { a: { n: { x: '1', y: '2' } } },
    ],
    [
      'an array replaces, never merges',
      { a: { list: ['1', '2'] } },
      { a: { list: ['3'] } },
      { a: { list: ['3'] } },
    ],
    [
      'a text over an object replaces it',
      { a: { n: { x: '1' } } },
      { a: { n: 'flat' } },
      { a: { n: 'flat' } },
    ],
    [
      'namespaces only below survive',
      { pay: { t: 'p' } },
      { nav: { t: 'n' } },
      { pay: { t: 'p' }, nav: { t: 'n' } },
    ],
  ])('%s', (_name, lower, upper, merged) => {
    expect(mergeMessages(lower, upper)).toEqual(merged);
  });

  it('leaves both layers untouched', () => {
    const lower = { a: { n: { x: '1' } } };
    mergeMessages(lower, { a: { n: { x: '2' } } });
    expect(lower.a.n.x).toBe('1');
  });
});
