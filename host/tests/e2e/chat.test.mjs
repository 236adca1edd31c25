// The support chat in the real window: opened from the sidebar, the assistant's reply streams in
// from the stand-in service across the page's origin, and a staff reply posted through the
// service's development path arrives by polling.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { startBuiltService } from './service.mjs';
import { closeLeftoverHosts, openHostWindow } from './webdriver.mjs';

const HOST = process.env.LUMORA_HOST;
const PANEL = '[role="dialog"][aria-labelledby]';

describe('lumora-desktop support chat', () => {
  let service;
  let driver;

  before(async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    service = await startBuiltService();
    driver = await openHostWindow(HOST);
  });

  after(async () => {
    await driver?.quit();
    // A window its driver failed to close would go on drawing through the later files.
    closeLeftoverHosts(HOST);
    service?.stop();
  });

  it('streams the assistant reply and receives a staff reply', async () => {
    await driver.execute(
      `localStorage.setItem('lumora_announcement_last_shown', new Date().toDateString());`,
    );
    await driver.waitFor(
      () =>
        driver.execute(
          // The page's own sidebar, not the boot document's inert picture of it.
          `const entry = [...document.querySelectorAll('#root [data-chrome-sidebar] button')]
             .find((b) => b.textContent.trim() === '客服');
           if (!entry) return false;
           entry.click();
           return true;`,
        ),
      { what: 'the sidebar support entry' },
    );
    await driver.waitFor(
      () =>
        driver.execute(
          `return !!document.querySelector(arguments[0] + ' textarea') &&
             !!localStorage.getItem('lumora:support:sid');`,
          [PANEL],
        ),
      { what: 'the open chat with its session' },
    );

    // Every text the newest assistant bubble shows, so pieces can be told from a whole reply.
    await driver.execute(
      `const panel = document.querySelector(arguments[0]);
       window.__assistantTexts = [];
       new MutationObserver(() => {
         const text = [...panel.querySelectorAll('[data-chat-role="assistant"] [data-chat-text]')]
           .at(-1)?.innerText.trim();
         if (text && window.__assistantTexts.at(-1) !== text) window.__assistantTexts.push(text);
       }).observe(panel, { subtree: true, childList: true, characterData: true });
       const box = panel.querySelector('textarea');
       const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
       set.call(box, '付款后多久发货？');
       box.dispatchEvent(new Event('input', { bubbles: true }));`,
      [PANEL],
    );
    await driver.waitFor(
      () =>
        driver.execute(
          `const send = document.querySelector(arguments[0] + ' button[aria-label="发送消息"]');
           if (!send || send.disabled) return false;
           send.click();
           return true;`,
          [PANEL],
        ),
      { what: 'the send button' },
    );

    let reply;
    await driver.waitFor(
      async () => {
        reply = await driver.execute(
          `const panel = document.querySelector(arguments[0]);
           if (panel.querySelector('[role="log"][aria-busy="true"]')) return null;
           const stored = panel.querySelector(
             '[data-chat-role="assistant"]:has([data-chat-time]) [data-chat-text]');
           return stored ? stored.innerText.trim() : null;`,
          [PANEL],
        );
        return !!reply;
      },
      { what: 'the stored assistant reply' },
    );
    assert.match(reply, /自动发货|几秒/);
    const seen = await driver.execute(`return window.__assistantTexts;`);
    assert.ok(
      seen.some((text) => text.length < reply.length && reply.startsWith(text)),
      `the reply should arrive in pieces, saw: ${JSON.stringify(seen)}`,
    );

    const sessionId = await driver.execute(`return localStorage.getItem('lumora:support:sid');`);
    const posted = await fetch(`${service.base}/api/dev/support/agent-reply`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ sessionId, content: '你好，这里是人工客服。', agentName: '小林' }),
    });
    assert.equal(posted.status, 200, await posted.text());
    await driver.waitFor(
      () =>
        driver.execute(
          `const agent = document.querySelector(arguments[0] + ' [data-chat-role="agent"]');
           return !!agent && agent.innerText.includes('这里是人工客服') && agent.innerText.includes('小林');`,
          [PANEL],
        ),
      { what: 'the staff reply', timeout: 20000 },
    );
  });
});
