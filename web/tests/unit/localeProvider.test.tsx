import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { LocaleProvider, useLocale, useTexts } from '../../core/i18n/LocaleProvider';

function Heading() {
  const t = useTexts('placeholder');
  const { locale, setLocale } = useLocale();
  return (
    <>
      <h1 data-locale={locale}>{t('home')}</h1>
      <button onClick={() => setLocale('ja')}>ja</button>
    </>
  );
}

describe('LocaleProvider', () => {
  it.each<[string, string | null, string]>([
    ['nothing stored', null, '商品目录'],
    ['stored en', 'en', 'Catalogue'],
    ['stored ja', 'ja', '商品カタログ'],
    ['stored ko', 'ko', '상품 목록'],
    ['an unknown code', 'fr', '商品目录'],
  ])('%s → the matching table', async (_name, stored, heading) => {
    if (stored) localStorage.setItem('lumora:locale', stored);
    render(
      <LocaleProvider>
        <Heading />
      </LocaleProvider>,
    );
    expect((await screen.findByRole('heading')).textContent).toBe(heading);
    // Reading never rewrites what the user (or an older build) stored.
    expect(localStorage.getItem('lumora:locale')).toBe(stored);
  });

  it('starts in Chinese when storage cannot be read', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    render(
      <LocaleProvider>
        <Heading />
      </LocaleProvider>,
    );
    expect((await screen.findByRole('heading')).textContent).toBe('商品目录');
  });

  it('draws nothing until the first table has settled', async () => {
    const { container } = render(
      <LocaleProvider>
        <Heading />
      </LocaleProvider>,
    );
    expect(container.innerHTML).toBe('');
    await screen.findByRole('heading');
  });

  it('switches language after the new table loads and remembers it', async () => {
    render(
      <LocaleProvider>
        <Heading />
      </LocaleProvider>,
    );
    const heading = await screen.findByRole('heading');
    act(() => screen.getByRole('button').click());
    expect(localStorage.getItem('lumora:locale')).toBe('ja');
    await vi.waitFor(() => expect(heading.textContent).toBe('商品カタログ'));
    expect(heading.getAttribute('data-locale')).toBe('ja');
  });
});
