// The console's door in a real browser against the stand-in service: the demo administrator
// signs in by password (after a wrong one is refused), the session survives a reload and ends
// on the service when signing out; in the desktop window the console's navigation and account
// menu live in the window's sidebar; the sign-in screen and the console pass axe in both themes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { assertAccessible, shopUnderTest } from './harness.mjs';

const TOKEN_KEY = 'lumora:admin:token';

// The mobile shell's user agent, which the page takes as being inside the shell.
const MOBILE_SHELL = {
  userAgent:
    'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 lumora-app://',
  viewport: { width: 390, height: 844 },
  hasTouch: true,
};

describe('console sign-in', () => {
  const shop = shopUnderTest();

  /** The demo administrator, as the service printed it on its first demo run. */
  function demoAdmin() {
    const m = shop.service.log().match(/demo admin: (\S+)\s+password: (\S+)/);
    assert.ok(m, 'the demo run prints its administrator');
    return { email: m[1], password: m[2] };
  }

  const storedToken = (tab) => tab.evaluate((key) => localStorage.getItem(key), TOKEN_KEY);

  /** A window already signed in through the development path. */
  async function signedInWindow(options) {
    const { token, email } = await shop.dev('/api/dev/admin-session', {});
    const tab = await shop.open('#/', options);
    await tab.evaluate(
      ([t, e]) => {
        localStorage.setItem('lumora:admin:token', t);
        localStorage.setItem('lumora:admin:email', e);
      },
      [token, email],
    );
    await shop.go(tab, '#/admin');
    await tab.locator('[data-screen="admin-console"]').waitFor();
    return { tab, token, email };
  }

  it('signs in by password, keeps the session over a reload, and revokes it on sign-out', async () => {
    const admin = demoAdmin();
    const tab = await shop.open('#/admin', { desktop: false });
    const main = tab.locator('main');
    await main.getByLabel('账号').fill(admin.email);
    await main.getByLabel('密码').fill(`${admin.password}-wrong`);
    await main.getByLabel('密码').press('Enter');
    const refusal = await main.getByRole('alert').innerText();
    assert.ok(refusal.trim().length > 0, 'a refused password says why');
    assert.equal(await storedToken(tab), null);

    await main.getByLabel('密码').fill(admin.password);
    await main.getByRole('button', { name: '登录', exact: true }).click();
    await tab.getByRole('heading', { name: '商品管理', level: 2 }).waitFor();
    await tab.getByText(admin.email).waitFor();
    const token = await storedToken(tab);
    assert.ok(token);

    await tab.reload();
    await tab.getByRole('heading', { name: '商品管理', level: 2 }).waitFor();
    await tab
      .getByRole('navigation', { name: '管理菜单' })
      .getByRole('button', { name: /全局设置/ })
      .click();
    // The settings arrive over the staff session that survived the reload.
    await tab.getByRole('region', { name: '当前设置' }).waitFor();

    await tab.getByRole('button', { name: '登出' }).click();
    await tab.getByRole('button', { name: '用飞书登录' }).waitFor();
    assert.equal(await storedToken(tab), null);
    // The old token no longer opens anything on the service.
    await tab.waitForFunction(
      async ([url, t]) =>
        (
          await fetch(`${url}/api/admin/logout`, {
            method: 'POST',
            headers: { authorization: `Bearer ${t}` },
          })
        ).status === 401,
      [shop.service.url, token],
      { polling: 100 },
    );
    await tab.context().close();
  });

  it('signs in through the Lark hand-off approved in the opened page', async () => {
    const admin = demoAdmin();
    const tab = await shop.open('#/admin', { desktop: false });
    const opened = tab.context().waitForEvent('page');
    await tab.getByRole('button', { name: '用飞书登录' }).click();
    await tab.getByText(/等待飞书授权中/).waitFor();
    const approval = await opened;
    await approval.getByRole('button', { name: new RegExp(admin.email) }).click();
    await approval.getByText('登录完成').first().waitFor();
    await tab.getByRole('heading', { name: '商品管理', level: 2 }).waitFor();
    await tab.getByText(admin.email).waitFor();
    assert.ok(await storedToken(tab));
    await tab.context().close();
  });

  it('in the desktop window, navigates from the sidebar and signs out after confirming', async () => {
    const { tab } = await signedInWindow();
    const sidebar = tab.locator('[data-chrome-sidebar]');
    await sidebar.getByRole('link', { name: '返回首页' }).waitFor();
    await sidebar.getByRole('button', { name: /客服中心/ }).click();
    await sidebar.getByRole('button', { name: /客服会话/ }).click();
    await tab.getByText('「客服会话」').waitFor();

    await sidebar.getByRole('button', { name: '管理员' }).click();
    await tab.getByRole('menuitem', { name: /退出登录/ }).click();
    const dialog = tab.getByRole('alertdialog', { name: '确认退出登录？' });
    await dialog.getByRole('button', { name: '取消' }).click();
    assert.ok(await storedToken(tab));

    await sidebar.getByRole('button', { name: '管理员' }).click();
    await tab.getByRole('menuitem', { name: /退出登录/ }).click();
    await dialog.getByRole('button', { name: '退出登录' }).click();
    await tab.getByRole('button', { name: '用飞书登录' }).waitFor();
    assert.equal(await tab.locator('[data-chrome-sidebar]').count(), 0);
    assert.equal(
      await tab.evaluate(() =>
        document.documentElement.style.getPropertyValue('--desktop-sidebar-w').trim(),
      ),
      '0px',
    );
    await tab.context().close();
  });

  it('in the mobile shell, opens panels from the overview and signs out from the account', async () => {
    const { tab, email } = await signedInWindow({ desktop: false, ...MOBILE_SHELL });
    const figures = tab.getByRole('definition');
    await tab.waitForFunction(() => document.querySelectorAll('dd [aria-busy]').length === 0);
    assert.equal(await figures.count(), 4);
    await tab.getByRole('button', { name: '直购对账' }).click();
    await tab.getByRole('heading', { name: '直购对账', exact: true }).waitFor();
    await tab.getByRole('heading', { name: '直连订单对账' }).waitFor();
    await tab.getByRole('button', { name: '返回' }).click();
    await tab.getByRole('button', { name: '我的' }).click();
    await tab.getByText(email).waitFor();
    await tab.getByRole('button', { name: '退出登录' }).click();
    await tab.locator('[data-screen="home"]').waitFor();
    assert.equal(await storedToken(tab), null);
    await tab.context().close();
  });

  it('signs out when the service refuses the stored token', async () => {
    const tab = await shop.open('#/', { desktop: false, ...MOBILE_SHELL });
    await tab.evaluate(() => {
      localStorage.setItem('lumora:admin:token', 'revoked-or-forged');
      localStorage.setItem('lumora:admin:email', 'gone@shop.example');
    });
    await shop.go(tab, '#/admin');
    // The overview's first queries are refused, and the console falls back to its sign-in.
    await tab.getByRole('button', { name: '用飞书登录' }).waitFor();
    assert.equal(await storedToken(tab), null);
    await tab.context().close();
  });

  for (const theme of ['light', 'dark']) {
    it(`passes axe on the sign-in and the console, ${theme}`, async () => {
      const login = await shop.open('#/admin', { desktop: false, theme });
      await login.getByRole('button', { name: '用飞书登录' }).waitFor();
      await assertAccessible(login, { label: `sign-in, ${theme}` });
      await login.getByRole('button', { name: '邮箱验证码' }).click();
      await assertAccessible(login, { label: `sign-in by code, ${theme}` });
      await login.context().close();

      for (const [shell, options] of [
        ['web', { desktop: false }],
        ['desktop', {}],
        ['mobile', { desktop: false, ...MOBILE_SHELL }],
      ]) {
        const { tab } = await signedInWindow({ ...options, theme });
        assert.equal(
          await tab.evaluate(() => document.documentElement.classList.contains('dark')),
          theme === 'dark',
        );
        await assertAccessible(tab, { label: `console, ${shell}, ${theme}` });
        await tab.context().close();
      }
    });
  }
});
