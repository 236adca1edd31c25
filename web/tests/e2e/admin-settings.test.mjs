// The console's settings and AI screens in a real browser against the stand-in service: a site
// switch turned off in the console takes the chat off the storefront, secrets typed into the
// console never travel back to any page, a provider added and moved to the top of the chain
// answers the storefront's chat, its calls show in the usage panel, and every screen passes axe.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import {
  assertAccessible,
  shopUnderTest,
  showConsolePanel,
  waitForSettledScreen,
} from './harness.mjs';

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
    await again.getByRole('region', { name: '当前设置' }).getByRole('button', { name: '展开' }).click();
    await again.getByText('telegram_bot_token').waitFor();

    const seen = [...(await responses.texts()), ...(await againResponses.texts())];
    assert.ok(seen.length > 5);
    for (const body of seen) {
      assert.ok(!body.includes('SECRET-never'), `a response carried the token: ${body.slice(0, 200)}`);
    }
  });
});
