import { render, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { SafeMarkdown, safeWebUrl } from '../../core/markdown/SafeMarkdown';

describe('markdown addresses', () => {
  it.each<[string, string]>([
    ['https://shop.example/a.png', 'https://shop.example/a.png'],
    ['HTTP://shop.example/', 'HTTP://shop.example/'],
    ['  https://shop.example/padded  ', 'https://shop.example/padded'],
    ['javascript:alert(1)', ''],
    ['  JavaScript:alert(1)', ''],
    ['vbscript:msgbox(1)', ''],
    ['data:image/png;base64,AAAA', ''],
    ['data:text/html,<script>alert(1)</script>', ''],
    ['https:shop.example', ''],
    ['/relative/path', ''],
    ['mailto:a@example.com', ''],
    ['//shop.example/x', ''],
    ['', ''],
  ])('%j → %j', (url, kept) => {
    expect(safeWebUrl(url)).toBe(kept);
  });
});

const TEXT = [
  'See [the guide](https://help.example/guide), [bad](javascript:alert(1)) and [old](vbscript:x).',
  '<img src="https://img.example/raw.png" onerror="window.hacked = true">',
  '![pixel](data:image/gif;base64,R0lG) ![ok](https://img.example/a.png)',
  '| a | b |\n| - | - |\n| 1 | 2 |',
].join('\n\n');

describe('SafeMarkdown', () => {
  it('draws tables, opens web links outside the page and drops raw HTML and unsafe addresses', () => {
    const { container } = render(<SafeMarkdown markdown={TEXT} className="prose" />);
    const root = container.firstElementChild as HTMLElement;
    expect(root.className).toBe('prose');
    const links = within(root).getAllByRole('link');
    expect(links.map((a) => a.getAttribute('href'))).toEqual(['https://help.example/guide']);
    expect(links[0].getAttribute('target')).toBe('_blank');
    expect(links[0].getAttribute('rel')).toContain('noopener');
    expect(within(root).getByText('bad').closest('a')).toBeNull();
    expect([...root.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
      'https://img.example/a.png',
    ]);
    expect(root.querySelectorAll('td')).toHaveLength(2);
  });

  it('lets a caller restyle elements, but an override still sees only checked addresses', () => {
    const seen: (string | undefined)[] = [];
    const { container } = render(
      <SafeMarkdown
        markdown={'## Title\n\n[ok](https://a.example/) [bad](javascript:alert(1))'}
        components={{
          a: ({ href, children }) => {
            seen.push(href);
            return <a href={href}>{children}</a>;
          },
          h2: ({ children }) => <h2 data-console="">{children}</h2>,
        }}
      />,
    );
    expect(seen).toEqual(['https://a.example/', '']);
    expect(container.querySelector('h2[data-console]')?.textContent).toBe('Title');
    // Elements without an override keep the default drawing.
    expect(container.querySelector('p')?.className).toContain('leading-relaxed');
  });
});
