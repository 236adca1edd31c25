// A buyer in the real window: the page built into the host talks to a stand-in service on the
// address it was built with. A WeChat order ends on the order page with its credentials once the
// service's development path marks it paid, and a sign-in by a code read from the demo's outbox
// shows the account; a signed-in customer pays for a social product from the balance.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { startBuiltService } from './service.mjs';
import { closeLeftoverHosts, openHostWindow } from './webdriver.mjs';

const HOST = process.env.LUMORA_HOST;

// React reads input through its own value setter; type as the user would.
const TYPE_INTO = `
  const [selector, text] = arguments;
  const input = document.querySelector(selector);
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));`;

const PRESS_BUTTON = `
  const [label] = arguments;
  const button = [...document.querySelectorAll('main button')]
    .find((b) => b.textContent.trim() === label && !b.disabled);
  if (!button) return false;
  button.click();
  return true;`;

describe('lumora-desktop purchase', () => {
  let service;
  let driver;
  let base;

  before(async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    service = await startBuiltService(['--demo-settle-seconds', '0']);
    base = service.base;
    driver = await openHostWindow(HOST);
  });

  after(async () => {
    await driver?.quit();
    // A window its driver failed to close would go on drawing through the later files.
    closeLeftoverHosts(HOST);
    service?.stop();
  });

  it('orders by WeChat Pay and shows the credentials on the order page', async () => {
    const email = 'desktop-buyer@example.com';
    await driver.execute(
      `localStorage.setItem('lumora_announcement_last_shown', new Date().toDateString());
       location.hash = '#/orders/buy/d-2';`,
    );
    await driver.waitFor(
      () => driver.execute(`return !!document.querySelector('input[type="email"], input[name="email"]')`),
      { what: 'the order form' },
    );
    // React reads input through its own value setter; type as the user would.
    await driver.execute(
      `const input = document.querySelector('input[type="email"], input[name="email"]');
       const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
       set.call(input, arguments[0]);
       input.dispatchEvent(new Event('input', { bubbles: true }));
       const submit = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('提交订单'));
       submit.click();`,
      [email],
    );
    await driver.waitFor(() => driver.execute(`return !!document.querySelector('[role="dialog"]')`), {
      what: 'the payment dialog',
    });

    let orderId;
    await driver.waitFor(
      async () => {
        const res = await fetch(`${base}/api/dev/orders?email=${encodeURIComponent(email)}`);
        orderId = (await res.json()).orders[0]?.orderId;
        return !!orderId;
      },
      { what: 'the order in the service' },
    );
    const paid = await fetch(`${base}/api/dev/orders/pay`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ orderId }),
    });
    assert.equal(paid.status, 200);

    await driver.waitFor(async () => (await driver.url()).includes(`order_id=${orderId}`), {
      what: 'the order page',
    });
    await driver.waitFor(
      () => driver.execute(`const t = document.querySelector('textarea'); return !!t && t.value.includes('----');`),
      { what: 'the credentials' },
    );
  });

  it('signs in by a code read from the demo outbox', async () => {
    const email = 'desktop-account@example.com';
    await driver.execute(`location.hash = '#/account';`);
    await driver.waitFor(
      () => driver.execute(`return !!document.querySelector('main input[type="email"]')`),
      { what: 'the sign-in form' },
    );
    await driver.execute(TYPE_INTO, ['main input[type="email"]', email]);
    await driver.waitFor(() => driver.execute(PRESS_BUTTON, ['获取验证码']), { what: 'Get code' });

    let code;
    await driver.waitFor(
      async () => {
        const res = await fetch(`${base}/api/dev/mail?to=${encodeURIComponent(email)}`);
        code = (await res.json()).mails[0]?.body.match(/\b(\d{6})\b/)?.[1];
        return !!code;
      },
      { what: 'the mailed code' },
    );
    await driver.waitFor(
      () => driver.execute(`return !!document.querySelector('main input[autocomplete="one-time-code"]')`),
      { what: 'the code step' },
    );
    await driver.execute(TYPE_INTO, ['main input[autocomplete="one-time-code"]', code]);
    await driver.waitFor(() => driver.execute(PRESS_BUTTON, ['登录']), { what: 'Log in' });

    await driver.waitFor(
      () =>
        driver.execute(
          `const screen = document.querySelector('[data-screen="account"]');
           return !!screen && screen.textContent.includes(arguments[0]) &&
             !!document.querySelector('main a[href*="/account/recharge"]');`,
          [email],
        ),
      { what: 'the signed-in account' },
    );
    // The session outlives the screen: the token is kept for the next start.
    assert.equal(
      typeof (await driver.execute(`return localStorage.getItem('lumora:customer:token')`)),
      'string',
    );
  });

  it('pays for a social product from the balance and opens the order', async () => {
    // The demo customer has a balance; the window takes its session at the next start.
    const email = 'demo@lumora.example';
    const res = await fetch(`${base}/api/dev/customer-session`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email }),
    });
    assert.equal(res.status, 200);
    const { sessionToken } = await res.json();
    await driver.execute(
      `localStorage.setItem('lumora:customer:token', arguments[0]);
       location.hash = '#/account';
       setTimeout(() => location.reload(), 0);`,
      [sessionToken],
    );
    const balance = () =>
      driver.execute(
        `const screen = document.querySelector('[data-screen="account"]');
         if (!screen || !screen.textContent.includes(arguments[0])) return null;
         const m = screen.textContent.match(/\\$(\\d+)\\.(\\d{2})/);
         return m && Number(m[1]) * 100 + Number(m[2]);`,
        [email],
      );
    const before = await driver.waitFor(balance, { what: "the demo customer's balance" });

    await driver.execute(`location.hash = '#/buy/d-83';`);
    // The type sold in pairs shows its total.
    await driver.waitFor(
      () =>
        driver.execute(`const type = [...document.querySelectorAll('main form button')]
          .find((b) => b.textContent.startsWith('老号'));
        type?.click();
        return type?.getAttribute('aria-pressed') === 'true';`),
      { what: 'the type sold in pairs' },
    );
    const total = await driver.waitFor(
      () =>
        driver.execute(`const paying = [...document.querySelectorAll('main form button')]
          .some((b) => b.textContent.includes('可用余额'));
        const m = document.querySelector('[data-testid="price-total"]')?.textContent
          .match(/\\$(\\d+)\\.(\\d{2})/);
        return paying && m && Number(m[1]) * 100 + Number(m[2]);`),
      { what: 'the total, paid from the balance' },
    );
    await driver.waitFor(() => driver.execute(PRESS_BUTTON, ['提交订单']), { what: 'Submit' });

    await driver.waitFor(async () => (await driver.url()).includes('#/orders/detail?order_id='), {
      what: 'the order page',
    });
    await driver.waitFor(
      () => driver.execute(`const t = document.querySelector('textarea'); return !!t && t.value.includes('----');`),
      { what: 'the credentials' },
    );
    await driver.execute(`location.hash = '#/account';`);
    // Charged once: the balance settles at exactly the total less.
    await driver.waitFor(async () => (await balance()) === before - total, {
      what: `the balance of ${before} less ${total} cents`,
    });
  });
});
