// The customer-service chat in a real browser against the stand-in service: opened from the
// sidebar, the assistant's reply streams in piece by piece, two quick questions never mix their
// replies, a pasted picture goes up while an SVG is refused, a hand-off ends with a staff reply
// posted through the development path, and nothing anyone writes into the chat runs as a page.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { assertAccessible, shopUnderTest } from './harness.mjs';

const PANEL = '[role="dialog"][aria-labelledby]';
// A 1×1 PNG.
const PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

describe('the support chat', () => {
  const shop = shopUnderTest();

  /** A desktop window with the chat opened from the sidebar, and its panel. */
  async function openChat(options = {}) {
    const tab = await shop.open('#/', options);
    // Anything that tries to run from chat text would land here.
    await tab.evaluate(() => {
      window.__pwned = 0;
      window.alert = () => (window.__pwned += 1);
    });
    tab.on('dialog', (d) => d.dismiss());
    await tab.getByRole('button', { name: '客服', exact: true }).click();
    const panel = tab.locator(PANEL);
    await panel.getByRole('textbox').waitFor();
    // The panel's session exists once the service answered ensureSession.
    await tab.waitForFunction(() => !!localStorage.getItem('lumora:support:sid'));
    return { tab, panel };
  }

  /**
   * Records every text the newest assistant bubble shows from now on, so a test can tell a reply
   * that arrived in pieces from one that appeared whole, or two replies written into one bubble.
   */
  async function recordAssistantTexts(tab) {
    await tab.evaluate((selector) => {
      window.__assistantTexts = [];
      const panel = document.querySelector(selector);
      const take = () => {
        const text = [...panel.querySelectorAll('[data-chat-role="assistant"] [data-chat-text]')]
          .at(-1)
          ?.innerText.trim();
        if (text && window.__assistantTexts.at(-1) !== text) window.__assistantTexts.push(text);
      };
      new MutationObserver(take).observe(panel, {
        subtree: true,
        childList: true,
        characterData: true,
      });
    }, PANEL);
  }

  async function ask(panel, text) {
    const box = panel.getByRole('textbox');
    await box.fill(text);
    await box.press('Enter');
  }

  /**
   * Waits until no reply streams and the list holds `count` stored assistant replies (a stored
   * message has its time; the text streaming in has none) and nothing else from the assistant.
   */
  async function settledReplies(tab, count) {
    await tab.waitForFunction(
      ([selector, n]) => {
        const panel = document.querySelector(selector);
        if (!panel || panel.querySelector('[role="log"][aria-busy="true"]')) return false;
        const bubbles = panel.querySelectorAll('[data-chat-role="assistant"]');
        const stored = panel.querySelectorAll('[data-chat-role="assistant"] [data-chat-time]');
        return bubbles.length === n && stored.length === n;
      },
      [PANEL, count],
      { polling: 100 },
    );
    return tab
      .locator(`${PANEL} [data-chat-role="assistant"] [data-chat-text]`)
      .evaluateAll((bubbles) => bubbles.map((b) => b.innerText.trim()));
  }

  it('streams the assistant reply and keeps two quick questions apart', async () => {
    const { tab, panel } = await openChat();
    // A new conversation offers the common questions.
    await panel.getByText('常见问题').waitFor();
    await recordAssistantTexts(tab);

    await ask(panel, '支持哪些付款方式？');
    const [reply] = await settledReplies(tab, 1);
    assert.match(reply, /微信支付/);
    const seen = await tab.evaluate(() => window.__assistantTexts);
    assert.ok(
      seen.some((text) => text.length < reply.length && reply.startsWith(text)),
      `the reply should arrive in pieces, saw: ${JSON.stringify(seen)}`,
    );

    // The second question goes out while the reply to the first one streams.
    await recordAssistantTexts(tab);
    await ask(panel, '付款后多久发货？');
    await tab.waitForFunction((first) => window.__assistantTexts.some((t) => t !== first), reply, {
      polling: 'raf',
    });
    await ask(panel, '可以退款吗？');
    const replies = await settledReplies(tab, 3);
    assert.match(replies.join('\n'), /退款/);
    // Every text ever shown was the start of one stored reply: never two replies interleaved.
    const shown = await tab.evaluate(() => window.__assistantTexts);
    for (const text of shown) {
      assert.ok(
        replies.some((r) => r.startsWith(text)),
        `"${text}" is not part of one reply: ${JSON.stringify(replies)}`,
      );
    }
    const users = await panel
      .locator('[data-chat-role="user"] [data-chat-text]')
      .evaluateAll((boxes) => boxes.map((b) => b.innerText.trim()));
    assert.deepEqual(users, ['支持哪些付款方式？', '付款后多久发货？', '可以退款吗？']);
  });

  it('sends a pasted picture and refuses an SVG', async () => {
    const { tab, panel } = await openChat();
    const paste = (base64, type, name) =>
      panel.getByRole('textbox').evaluate(
        (box, [data, mime, file]) => {
          const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
          const transfer = new DataTransfer();
          transfer.items.add(new File([bytes], file, { type: mime }));
          box.dispatchEvent(
            new ClipboardEvent('paste', {
              clipboardData: transfer,
              bubbles: true,
              cancelable: true,
            }),
          );
        },
        [base64, type, name],
      );

    const svg = Buffer.from(
      '<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"><script>alert(2)</script></svg>',
    ).toString('base64');
    await paste(svg, 'image/svg+xml', 'drawing.svg');
    await tab.getByText('图片上传失败，请重试').first().waitFor();
    assert.equal(await panel.getByRole('button', { name: '移除图片' }).count(), 0);

    await paste(PNG_BASE64, 'image/png', 'shot.png');
    await panel.getByRole('button', { name: '移除图片' }).waitFor();
    await panel.getByRole('button', { name: '发送消息' }).click();
    const sent = panel.locator('[data-chat-role="user"] img');
    await sent.first().waitFor();
    await tab.waitForFunction((selector) => {
      const img = document.querySelector(`${selector} [data-chat-role="user"] img`);
      return img?.complete && img.naturalWidth === 1 && img.src.includes('/api/support/files/');
    }, PANEL);
    assert.equal(await tab.evaluate(() => window.__pwned), 0);
  });

  it('hands over to staff, whose reply arrives by polling, and shows hostile text as text', async () => {
    const { tab, panel } = await openChat();
    await panel.getByRole('button', { name: '转人工客服' }).click();
    await panel.getByText('正在为你转接人工客服…').waitFor();
    assert.equal(await panel.getByRole('button', { name: '转人工客服' }).count(), 0);

    const sessionId = await tab.evaluate(() => localStorage.getItem('lumora:support:sid'));
    await shop.dev('/api/dev/support/agent-reply', {
      sessionId,
      content: '你好，我是小林[微笑]，请问有什么可以帮你？',
      agentName: '小林',
    });
    const agent = panel.locator('[data-chat-role="agent"]');
    await agent.getByText('请问有什么可以帮你').waitFor();
    assert.match(await agent.first().innerText(), /小林/);
    // Without an emoji picture set the code shows its characters.
    assert.match(await agent.first().innerText(), /🙂/);
    await panel.getByText('人工客服在线').waitFor();

    const hostile = [
      '<script>alert(1)</script>',
      '<img src=x onerror="alert(2)">',
      '<a href="javascript:alert(3)">click</a>',
      '<svg onload=alert(4)></svg>',
      '&lt;img src=x onerror=alert(5)&gt;',
      '<iframe srcdoc="<script>alert(6)</script>"></iframe>',
      '[微笑]<img src=x onerror=alert(7)>[<b>]',
    ];
    for (const content of hostile) {
      await shop.dev('/api/dev/support/agent-reply', {
        sessionId,
        content,
        agentName: '<img src=x onerror="alert(8)">',
      });
    }
    await ask(panel, '<script>alert(9)</script>');
    await agent.nth(hostile.length).waitFor();
    const text = await panel.locator('[role="log"]').innerText();
    for (const content of hostile.slice(0, 6)) assert.ok(text.includes(content), content);
    const injected = await panel
      .locator('[role="log"]')
      .evaluate(
        (log) =>
          log.querySelectorAll('script, iframe, a[href], svg [onload], [onerror], [onload]').length,
      );
    assert.equal(injected, 0);
    assert.equal(await tab.evaluate(() => window.__pwned), 0);
  });

  it('is accessible open, in both themes', async () => {
    for (const theme of ['light', 'dark']) {
      const { tab } = await openChat({ theme });
      await assertAccessible(tab, { include: PANEL, label: `open chat, ${theme}` });
      await tab.context().close();
    }
  });
});
