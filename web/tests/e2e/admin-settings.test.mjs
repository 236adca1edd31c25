// The console's settings and AI screens in a real browser against the stand-in service: a site
// switch turned off in the console takes the chat off the storefront, secrets typed into the
// console never travel back to any page, a provider added and moved to the top of the chain
// answers the storefront's chat, its calls show in the usage panel, and every screen passes axe.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';

import {
  assertAccessible,
  shopUnderTest,
  showConsolePanel,
  waitForSettledScreen,
} from './harness.mjs';

/**
 * An OpenAI-compatible chat-completions server on loopback that answers every question with
 * `answer` (streamed when asked to) and counts the calls and the keys it was shown.
 */
function fakeProvider(answer) {
  const seen = { calls: 0, keys: [] };
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      seen.calls += 1;
      seen.keys.push(req.headers.authorization ?? '');
      const usage = { prompt_tokens: 40, completion_tokens: 9, total_tokens: 49 };
      if (JSON.parse(body).stream) {
        res.writeHead(200, { 'content-type': 'text/event-stream' });
        const piece = (content) => ({ choices: [{ delta: { content } }] });
        for (const event of [piece(answer.slice(0, 4)), piece(answer.slice(4)), { usage }]) {
          res.write(`data: ${JSON.stringify(event)}\n\n`);
        }
        res.end('data: [DONE]\n\n');
        return;
      }
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(
        JSON.stringify({ choices: [{ message: { role: 'assistant', content: answer } }], usage }),
      );
    });
  });
  return {
    seen,
    start: () => new Promise((done) => server.listen(0, '127.0.0.1', done)),
    stop: () => new Promise((done) => server.close(done)),
    url: () => `http://127.0.0.1:${server.address().port}/v1`,
  };
}

describe('console settings and AI', () => {
  const shop = shopUnderTest();
  const SETTINGS = ['全局设置'];
  const INTEGRATIONS = ['客服中心', '渠道集成'];

  /**
   * Every response body the tab receives from now on, so a test can prove a secret never came
   * back from the service (over RPC, plain paths or anything else).
   */
  function recordResponses(tab) {
    const bodies = [];
    const pending = [];
    tab.on('response', (response) => {
      pending.push(
        response
          .body()
          .then((body) => bodies.push(body.toString('utf8')))
          .catch(() => {}),
      );
    });
    return {
      async texts() {
        await Promise.all(pending);
        return bodies;
      },
    };
  }

  const CHAT_PANEL = '[role="dialog"][aria-labelledby]';

  /**
   * A storefront window, settled after the site settings it reads have arrived, whose sidebar
   * chat entry has been pressed; whether the chat opened.
   */
  async function chatOpensOnStorefront() {
    const tab = await shop.open('#/');
    await tab.locator('[data-screen="home"]').waitFor();
    await tab.waitForFunction(() =>
      performance.getEntriesByType('resource').some((e) => e.name.includes('runtime-config')),
    );
    await waitForSettledScreen(tab);
    await tab.getByRole('button', { name: '客服', exact: true }).click();
    const opened = await tab
      .locator(CHAT_PANEL)
      .getByRole('textbox')
      .waitFor({ timeout: 5000 })
      .then(() => true)
      .catch(() => false);
    await tab.context().close();
    return opened;
  }

  it('turns the storefront chat off and on from the settings switch', async () => {
    const tab = await shop.openConsolePanel(SETTINGS);
    const toggle = tab.getByRole('switch', { name: '显示客服窗口' });
    await toggle.waitFor();
    assert.equal(await toggle.getAttribute('aria-checked'), 'true');

    await toggle.click();
    await tab.locator('[role="switch"][aria-label="显示客服窗口"][aria-checked="false"]').waitFor();
    assert.equal(await chatOpensOnStorefront(), false, 'the chat opened while switched off');

    await toggle.click();
    await tab.locator('[role="switch"][aria-label="显示客服窗口"][aria-checked="true"]').waitFor();
    assert.equal(await chatOpensOnStorefront(), true, 'the chat stayed away once switched on');
  });

  it('keeps integration secrets write-only: never shown, never sent back, kept on a blank save', async () => {
    const tab = await shop.openConsolePanel(INTEGRATIONS);
    const responses = recordResponses(tab);
    const token = 'bot-7734:SECRET-never-comes-back-xyzw';
    const tokenBox = tab.getByLabel('Bot Token');
    await tokenBox.fill(token);
    await tab.getByLabel('客服群 Chat ID', { exact: true }).first().fill('-1001234567890');
    await tab.getByRole('button', { name: '保存', exact: true }).click();
    await tab.getByText('集成配置已保存').waitFor();

    // After the save the field is empty again and says a token is set, by its last characters.
    assert.equal(await tokenBox.inputValue(), '');
    await tab.getByPlaceholder(/已设置（.*xyzw）/).waitFor();

    // A second save with the field left blank keeps the stored token.
    await tab.getByRole('button', { name: '保存', exact: true }).click();
    await tab.getByText('集成配置已保存').nth(0).waitFor();
    const again = await shop.openConsolePanel(INTEGRATIONS);
    const againResponses = recordResponses(again);
    await again.getByPlaceholder(/已设置（.*xyzw）/).waitFor();

    // The raw settings editor lists the stored row, masked.
    await showConsolePanel(again, SETTINGS);
    await again
      .getByRole('region', { name: '当前设置' })
      .getByRole('button', { name: '展开' })
      .click();
    await again.getByText('telegram_bot_token').waitFor();

    const seen = [...(await responses.texts()), ...(await againResponses.texts())];
    assert.ok(seen.length > 5);
    for (const body of seen) {
      assert.ok(
        !body.includes('SECRET-never'),
        `a response carried the token: ${body.slice(0, 200)}`,
      );
    }
  });

  const alpha = fakeProvider('阿尔法回答：本店支持微信支付。');
  const beta = fakeProvider('贝塔回答：本店支持微信支付。');
  before(() => Promise.all([alpha.start(), beta.start()]));
  after(() => Promise.all([alpha.stop(), beta.stop()]));

  /** Adds an OpenAI-format provider through the settings panel's dialog. */
  async function addProvider(tab, name, fake, key) {
    await tab.getByRole('button', { name: '添加供应商' }).click();
    const dialog = tab.getByRole('dialog', { name: '添加 AI 供应商' });
    await dialog.getByLabel('名称').fill(name);
    await dialog.getByLabel('API Format').selectOption('openai');
    await dialog.getByLabel('API 地址').fill(fake.url());
    await dialog.getByLabel('Models', { exact: true }).fill('fake-chat-1');
    await dialog.getByLabel('API Key').fill(key);
    await dialog.getByRole('button', { name: '保存' }).click();
    await dialog.waitFor({ state: 'detached' });
    await tab.getByRole('listitem', { name }).waitFor();
  }

  /** Asks the storefront's chat one question in a new window; the settled reply. */
  async function askTheShop(question) {
    const tab = await shop.open('#/');
    await tab.getByRole('button', { name: '客服', exact: true }).click();
    const panel = tab.locator(CHAT_PANEL);
    const box = panel.getByRole('textbox');
    await box.waitFor();
    await tab.waitForFunction(() => !!localStorage.getItem('lumora:support:sid'));
    await box.fill(question);
    await box.press('Enter');
    const reply = panel.locator(
      '[data-chat-role="assistant"]:has([data-chat-time]) [data-chat-text]',
    );
    await reply.first().waitFor();
    const text = (await reply.first().innerText()).trim();
    await tab.context().close();
    return text;
  }

  it('answers the storefront chat through the first provider of the chain, after a reorder too', async () => {
    const tab = await shop.openConsolePanel(SETTINGS);
    const responses = recordResponses(tab);
    await tab
      .getByRole('region', { name: 'AI 助手' })
      .getByRole('button', { name: '展开' })
      .click();
    await addProvider(tab, 'alpha', alpha, 'sk-alpha-SECRET-0001');
    await addProvider(tab, 'beta', beta, 'sk-beta-SECRET-0002');
    const card = tab.getByRole('region', { name: 'AI 助手' });
    const order = () =>
      card.locator('li[data-drag-id]').evaluateAll((rows) => rows.map((r) => r.ariaLabel));
    assert.deepEqual(await order(), ['alpha', 'beta']);
    assert.match(await tab.getByRole('listitem', { name: 'alpha' }).innerText(), /20/);

    assert.match(await askTheShop('支持哪些付款方式？'), /^阿尔法回答/);
    assert.equal(beta.seen.calls, 0);
    assert.deepEqual(alpha.seen.keys, ['Bearer sk-alpha-SECRET-0001']);

    // beta moves to the top with the keyboard; the next question goes to it.
    const moved = tab.waitForResponse((r) => r.url().includes('/settings.reorderProviders?'));
    await tab.getByRole('button', { name: /拖动调整优先级.*: beta$/ }).press('Alt+ArrowUp');
    assert.ok((await moved).ok());
    await card
      .locator('li[data-drag-id]')
      .first()
      .and(card.getByRole('listitem', { name: 'beta' }))
      .waitFor();
    assert.match(await askTheShop('支持哪些付款方式？'), /^贝塔回答/);
    assert.equal(alpha.seen.calls, 1);

    for (const body of await responses.texts()) {
      assert.ok(!body.includes('SECRET-000'), `a response carried a key: ${body.slice(0, 200)}`);
    }

    // Each provider answered once; the usage panel counts both calls and their tokens.
    await showConsolePanel(tab, ['用量信息']);
    const providers = tab.getByRole('list', { name: '供应商用量' });
    for (const name of ['alpha', 'beta']) {
      const row = providers.getByRole('listitem').filter({ hasText: name });
      await row.waitFor();
      assert.match(await row.innerText(), /1 次 · 49/);
    }
  });

  /** Each screen: its menu path and a text that shows once its data is in. */
  const SCREENS = [
    [SETTINGS, '当前设置'],
    [INTEGRATIONS, '客服通道集成'],
    [['提示词'], '图片翻译'],
    [['用量信息'], '总调用次数'],
    [['桌面宠物'], '桌宠开关'],
    [['技能'], '新建技能'],
  ];

  for (const theme of ['light', 'dark']) {
    it(`passes axe on every settings and AI screen, ${theme}`, async () => {
      const tab = await shop.openConsolePanel(SETTINGS, { theme });
      for (const [menu, ready] of SCREENS) {
        await showConsolePanel(tab, menu);
        await tab.getByText(ready).first().waitFor();
        // Folded cards are opened, so their bodies are checked as well.
        const folded = tab.getByRole('button', { name: '展开', exact: true });
        for (let left = await folded.count(); left > 0; left -= 1) await folded.first().click();
        await assertAccessible(tab, { label: `${menu.join(' › ')}, ${theme}` });
      }
    });
  }
});
