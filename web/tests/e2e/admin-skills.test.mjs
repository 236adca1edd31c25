// The console's skills editor in a real browser against the stand-in service: a skill pasted as
// text previews its markdown without running the HTML inside it, and one uploaded as a zip comes
// in through the service's archive reader with its top folder gone; the screen passes axe with a
// skill chosen.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';

import { assertAccessible, shopUnderTest } from './harness.mjs';

describe('console skills', () => {
  const shop = shopUnderTest();

  /** A zip archive of `files` (name → text), stored without compression. */
  function storedZip(files) {
    const locals = [];
    const centrals = [];
    let offset = 0;
    for (const [name, text] of Object.entries(files)) {
      const nameBytes = Buffer.from(name, 'utf8');
      const data = Buffer.from(text, 'utf8');
      const fields = (signature, extra) => {
        const head = Buffer.alloc(extra ? 46 : 30);
        head.writeUInt32LE(signature, 0);
        const at = extra ? 6 : 4;
        if (extra) head.writeUInt16LE(20, 4);
        head.writeUInt16LE(20, at);
        head.writeUInt16LE(0x0800, at + 2);
        head.writeUInt16LE(0x21, at + 8);
        head.writeUInt32LE(zlib.crc32(data), at + 10);
        head.writeUInt32LE(data.length, at + 14);
        head.writeUInt32LE(data.length, at + 18);
        head.writeUInt16LE(nameBytes.length, at + 22);
        if (extra) head.writeUInt32LE(offset, 42);
        return Buffer.concat([head, nameBytes]);
      };
      const local = Buffer.concat([fields(0x04034b50, false), data]);
      centrals.push(fields(0x02014b50, true));
      locals.push(local);
      offset += local.length;
    }
    const directory = Buffer.concat(centrals);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054b50, 0);
    end.writeUInt16LE(centrals.length, 8);
    end.writeUInt16LE(centrals.length, 10);
    end.writeUInt32LE(directory.length, 12);
    end.writeUInt32LE(offset, 16);
    return Buffer.concat([...locals, directory, end]);
  }

  it('imports a skill from text and from a zip, and previews its markdown without running it', async () => {
    const tab = await shop.openConsolePanel(['技能']);
    await tab.evaluate(() => {
      window.__pwned = 0;
    });
    const openImport = async () => {
      await tab.getByRole('button', { name: '导入', exact: true }).click();
      const dialog = tab.getByRole('dialog', { name: '导入技能' });
      await dialog.waitFor();
      return dialog;
    };

    let dialog = await openImport();
    await dialog
      .getByLabel('粘贴 SKILL.md')
      .fill(
        '---\nname: 退款话术\ndescription: 客户要求退款时\n---\n\n' +
          '按 **订单状态** 回复。\n\n<img src="x" onerror="window.__pwned = 1">\n',
      );
    await dialog.getByRole('button', { name: '导入文本' }).click();
    await tab.getByText('技能已导入').first().waitFor();
    await dialog.waitFor({ state: 'detached' });
    await tab.getByRole('button', { name: '预览', exact: true }).click();
    const bold = tab.locator('strong', { hasText: '订单状态' });
    await bold.waitFor();
    assert.equal(await tab.locator('main img[src="x"]').count(), 0);
    assert.equal(await tab.evaluate(() => window.__pwned), 0);

    dialog = await openImport();
    await dialog.getByLabel('从 zip 导入').setInputFiles({
      name: 'faq-skill.zip',
      mimeType: 'application/zip',
      buffer: storedZip({
        'faq-skill/SKILL.md':
          '---\nname: 常见问题\ndescription: 回答常见问题\n---\n\n先查知识库。\n',
        'faq-skill/references/notes.md': '# 备注\n',
      }),
    });
    await tab.getByText('压缩包已导入').first().waitFor();
    // The archive's top folder is gone: its files sit at the skill's root.
    await tab.getByRole('button', { name: 'references' }).first().waitFor();
    await assertAccessible(tab, { label: 'skills with a skill chosen' });
  });
});
