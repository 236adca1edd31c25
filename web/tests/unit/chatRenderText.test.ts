import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  chatImageSrc,
  emojiImageUrl,
  formatChatTime,
  insertEmojiCode,
  splitChatText,
  EMOJI_FALLBACKS,
  EMOJI_IMAGE_NAMES,
  EMOJI_PICKER_GROUPS,
  type ChatTextPart,
} from '../../core/chat/render';

const settings = vi.hoisted(() => ({
  rpcUrl: 'https://shop.example/v2/rpc',
  sealKey: '',
  geocodeUrl: '',
  emojiBase: 'https://emoji.example/set/',
}));
vi.mock('../../core/config', () => ({ config: settings }));

const text = (t: string): ChatTextPart => ({ kind: 'text', text: t });

describe('emoji tables', () => {
  it('hold every row, and every picker code and tab icon has a picture', () => {
    expect(EMOJI_IMAGE_NAMES.size).toBe(142);
    expect(EMOJI_FALLBACKS.size).toBe(167);
    expect(EMOJI_PICKER_GROUPS.map((g) => [g.key, g.icon, g.codes.length])).toEqual([
      ['faces', '笑哭', 49],
      ['gestures', '强', 23],
      ['objects', '爱心', 18],
      ['festival', '庆祝', 8],
    ]);
    for (const group of EMOJI_PICKER_GROUPS) {
      expect(new Set(group.codes).size).toBe(group.codes.length);
      for (const code of [group.icon, ...group.codes]) {
        expect(EMOJI_IMAGE_NAMES.has(code), code).toBe(true);
      }
    }
  });

  it.each([
    ['叹气', '\u{1F62E}\u200D\u{1F4A8}'],
    ['害羞', '\u263A\uFE0F'],
    ['比耶', '\u270C\uFE0F'],
    ['爱心', '\u2764\uFE0F'],
    ['太阳', '\u2600\uFE0F'],
    ['666', '\u{1F919}'],
  ])('fallback of %s is the full character sequence', (code, characters) => {
    expect(EMOJI_FALLBACKS.get(code)).toBe(characters);
  });
});

describe('splitChatText', () => {
  const smile: ChatTextPart = { kind: 'emoji', code: '微笑', image: 'smile', fallback: '🙂' };
  it.each<[string, string, ChatTextPart[]]>([
    ['text then a known code', '你好[微笑]', [text('你好'), smile]],
    ['unknown code stays text', '你好[哈喽世界]!', [text('你好[哈喽世界]!')]],
    ['nine characters are never a code', '[一二三四五六七八九]', [text('[一二三四五六七八九]')]],
    ['prototype names are not codes', '[constructor][toString]', [text('[constructor][toString]')]],
    ['mentions dropped, spaces folded', '@_user_123 hello @_all  world', [text('hello world')]],
    ['@_all only as a whole word', '@_allen  hi\t\tthere ', [text('@_allen hi there')]],
    ['without "@" the text is kept as is', ' a  b\t\tc ', [text(' a  b\t\tc ')]],
    ['no brackets: one part', 'just words\nand a line', [text('just words\nand a line')]],
    ['nothing left after cleaning', ' @_user_7 @_all ', []],
    ['empty text', '', []],
    [
      'adjacent codes',
      '[强][弱]',
      [
        { kind: 'emoji', code: '强', image: 'thumbsup_v2', fallback: '👍' },
        { kind: 'emoji', code: '弱', image: 'thumbsdown_v2', fallback: '👎' },
      ],
    ],
    ['double brackets', '[[微笑]]', [text('['), smile, text(']')]],
    [
      'unbalanced open',
      '[微[笑]',
      [text('[微'), { kind: 'emoji', code: '笑', image: 'laugh', fallback: '😄' }],
    ],
    ['unclosed code', 'a [微笑 b', [text('a [微笑 b')]],
    [
      'unknown codes merge with the text around them',
      'a [未知] b [微笑] c',
      [text('a [未知] b '), smile, text(' c')],
    ],
    ['picture only', '[谢谢]', [{ kind: 'emoji', code: '谢谢', image: 'thanks_v2' }]],
    ['characters only', '[饥饿]', [{ kind: 'emoji', code: '饥饿', fallback: '😋' }]],
  ])('%s', (_name, input, parts) => {
    expect(splitChatText(input)).toEqual(parts);
  });
});

describe('emojiImageUrl', () => {
  afterEach(() => {
    settings.emojiBase = 'https://emoji.example/set/';
  });

  it.each([
    [
      'smile',
      'https://emoji.example/set',
      'https://emoji.example/set/emoji_smile.png?width=96&height=96',
    ],
    [
      'heart',
      'https://emoji.example/set///',
      'https://emoji.example/set/emoji_heart.png?width=96&height=96',
    ],
    ['smile', '', ''],
    ['smile', '   ', ''],
  ])('%s on %j → %j', (name, base, url) => {
    expect(emojiImageUrl(name, base)).toBe(url);
  });

  it('uses the configured set by default, and none when it is unset', () => {
    expect(emojiImageUrl('bear')).toBe(
      'https://emoji.example/set/emoji_bear.png?width=96&height=96',
    );
    settings.emojiBase = '';
    expect(emojiImageUrl('bear')).toBe('');
  });
});

describe('chatImageSrc', () => {
  it.each([
    ['https://cdn.example/a.png', 'https://cdn.example/a.png'],
    [
      'http://127.0.0.1:8787/api/support/files/x.png',
      'http://127.0.0.1:8787/api/support/files/x.png',
    ],
    ['HTTPS://cdn.example/a b.png', 'https://cdn.example/a%20b.png'],
    ['/api/support/files/x.png', 'https://shop.example/v2/api/support/files/x.png'],
    ['  /api/support/files/x.png ', 'https://shop.example/v2/api/support/files/x.png'],
    ['javascript:alert(1)', null],
    ['  JavaScript:alert(1)', null],
    ['java\tscript:alert(1)', null],
    ['\njavascript:alert(1)', null],
    ['vbscript:msgbox(1)', null],
    ['data:image/png;base64,iVBORw0KGgo=', null],
    ['blob:https://shop.example/0f8e', null],
    ['//evil.example/x.png', null],
    ['/\\evil.example/x.png', null],
    ['https:evil.example/x.png', null],
    ['https://', null],
    ['files/x.png', null],
    ['', null],
    [null, null],
    [undefined, null],
  ])('%j → %j', (url, src) => {
    expect(chatImageSrc(url)).toBe(src);
  });
});

describe('insertEmojiCode', () => {
  function field(value: string, start: number, end: number): HTMLTextAreaElement {
    const area = document.createElement('textarea');
    area.value = value;
    area.setSelectionRange(start, end);
    return area;
  }

  it.each([
    ['at the caret', 'hello world', [5, 5], { value: 'hello[微笑] world', caret: 9 }],
    ['over the selection', 'hello world', [0, 5], { value: '[微笑] world', caret: 4 }],
    ['into empty text', '', [0, 0], { value: '[微笑]', caret: 4 }],
    // The field ran ahead of the state it was given: the selection is clamped to the value.
    ['stale selection past the end', 'hello', [9, 11], { value: 'hello[微笑]', caret: 9 }],
  ])('%s', (_name, value, [start, end], expected) => {
    const area = field(value.padEnd(end, '.'), start, end);
    expect(insertEmojiCode(area, value, '微笑')).toEqual(expected);
  });

  it('appends when there is no text field', () => {
    expect(insertEmojiCode(null, 'hi', 'OK')).toEqual({ value: 'hi[OK]', caret: 6 });
  });
});

describe('formatChatTime', () => {
  // Built from local clock readings, so the cases hold in every time zone.
  const now = new Date(2025, 5, 15, 14, 30);
  const at = (...parts: [number, number, number, number, number]) =>
    new Date(...parts).toISOString();

  it.each([
    ['today', at(2025, 5, 15, 9, 5), 'zh', '09:05'],
    ['today', at(2025, 5, 15, 9, 5), 'en', '09:05'],
    ['today after midnight', at(2025, 5, 15, 0, 7), 'en', '00:07'],
    ['yesterday', at(2025, 5, 14, 23, 59), 'zh', '06/14 23:59'],
    ['yesterday', at(2025, 5, 14, 23, 59), 'en', '06/14, 23:59'],
    ['same day last year', at(2024, 5, 15, 9, 5), 'zh', '06/15 09:05'],
    ['other languages read as English', at(2025, 5, 14, 8, 0), 'ja', '06/14, 08:00'],
    ['invalid', 'not a time', 'zh', ''],
    ['empty', '', 'en', ''],
  ])('%s (%s, %s) → %j', (_name, iso, locale, label) => {
    expect(formatChatTime(iso, locale, now)).toBe(label);
  });
});
