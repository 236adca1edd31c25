import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import SkillsScreen from '../../admin/skills/SkillsScreen';
import type { SkillDetail, SkillFile } from '../../core/rpc/contract/prompts';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin } from './adminHarness';
import { stubFetch } from './helpers';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const MAIN =
  '---\nname: Notes\ndescription: d\n---\n\n**bold** <script>alert(1)</script>' +
  '<img src="x" onerror="alert(2)"> <b>raw</b>\n';

const detail = (files: SkillFile[]): SkillDetail => ({
  slug: 'notes',
  name: 'Notes',
  description: 'When writing notes',
  instructions: 'Body',
  updatedAt: 0,
  files,
});

const baseFiles: SkillFile[] = [
  { path: 'SKILL.md', type: 'text', content: MAIN },
  { path: 'refs/a.md', type: 'text', content: 'alpha' },
];

function serviceWith(files: SkillFile[] = baseFiles) {
  return fakeAdminClient((path) => {
    switch (path) {
      case 'prompts.listSkills':
        return [
          { slug: 'notes', name: 'Notes' },
          { slug: 'mail', name: 'Mail' },
        ];
      case 'prompts.getSkill':
        return detail(files);
      case 'prompts.upsertSkill':
        return { slug: 'imported-skill' };
      case 'prompts.importSkill':
        return { slug: 'mail-merge' };
      default:
        return { ok: true };
    }
  });
}

type Client = ReturnType<typeof serviceWith>;
const callsTo = (client: Client, path: string) =>
  client.mutation.mock.calls.filter(([called]) => called === path).map(([, input]) => input);

async function openSkill(client: Client) {
  await renderAdmin(<SkillsScreen />, { client });
  await screen.findByRole('heading', { name: 'Notes' });
}

const createNamed = async (button: string, name: string) => {
  fireEvent.click(screen.getByRole('button', { name: button }));
  const dialog = await screen.findByRole('dialog');
  fireEvent.change(within(dialog).getByRole('textbox'), { target: { value: name } });
  fireEvent.click(within(dialog).getByRole('button', { name: '创建' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
};

const savedPaths = (client: Client) => {
  const saves = callsTo(client, 'prompts.saveSkillFiles') as Array<{ files: SkillFile[] }>;
  return saves.at(-1)?.files.map((f) => f.path);
};

beforeEach(() => {
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
  vi.unstubAllGlobals();
});

describe('skills: file manager', () => {
  it('selects the first skill and SKILL.md, which has no delete button', async () => {
    const client = serviceWith();
    await openSkill(client);
    expect(screen.getByRole('textbox', { name: 'SKILL.md' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: '删除文件' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: '展开 refs' }));
    fireEvent.click(screen.getByRole('button', { name: 'a.md' }));
    expect(screen.getByRole('button', { name: '删除文件' })).toBeTruthy();
  });

  it('creates a typed name with spaces, "./" and a backslash as a path under the target', async () => {
    const client = serviceWith();
    await openSkill(client);
    fireEvent.click(screen.getByRole('button', { name: /refs\/$/ }));
    await createNamed('新建文件', '  ./notes\\today.md ');
    expect(screen.getByRole('textbox', { name: 'refs/notes/today.md' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '保存文件' }));
    await waitFor(() =>
      expect(savedPaths(client)).toEqual(['SKILL.md', 'refs/a.md', 'refs/notes/today.md']),
    );
    expect(toast.success).toHaveBeenCalledWith('文件已保存');
  });

  it("removes a new folder's placeholder once a file is created in it", async () => {
    const client = serviceWith();
    await openSkill(client);
    await createNamed('新建文件夹', 'references');
    expect(screen.getByText('/references')).toBeTruthy();
    await createNamed('新建文件', 'a.md');
    fireEvent.click(screen.getByRole('button', { name: '保存文件' }));
    await waitFor(() =>
      expect(savedPaths(client)).toEqual(['SKILL.md', 'refs/a.md', 'references/a.md']),
    );
  });

  it('refuses to upload over an existing path before any request', async () => {
    const client = serviceWith();
    await openSkill(client);
    const fetchMock = stubFetch({ url: '/api/skill-assets/abc', mime: 'image/png' });
    const input = screen.getByLabelText('上传文件', { selector: 'input' });
    fireEvent.change(input, { target: { files: [new File(['x'], 'SKILL.md')] } });
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('文件已存在'));
    expect(fetchMock).not.toHaveBeenCalled();
    expect(callsTo(client, 'prompts.saveSkillFiles')).toEqual([]);

    fireEvent.change(input, {
      target: { files: [new File(['png'], 'logo.png', { type: 'image/png' })] },
    });
    await waitFor(() => expect(savedPaths(client)).toEqual(['SKILL.md', 'refs/a.md', 'logo.png']));
    expect(String(fetchMock.mock.calls[0][0])).toMatch(
      /\/api\/admin\/skill-asset\?slug=notes&path=logo\.png$/,
    );
    const saved = callsTo(client, 'prompts.saveSkillFiles')[0] as { files: SkillFile[] };
    expect(saved.files[2]).toEqual({
      path: 'logo.png',
      type: 'binary',
      url: '/api/skill-assets/abc',
      mime: 'image/png',
      size: 3,
    });
  });

  it('previews markdown without ever rendering HTML from it', async () => {
    await openSkill(serviceWith());
    fireEvent.click(screen.getByRole('button', { name: '预览' }));
    const preview = await screen.findByTestId('skill-preview');
    expect(preview.querySelector('strong')?.textContent).toBe('bold');
    expect(preview.querySelector('script, img, b')).toBeNull();
    expect(preview.innerHTML).not.toContain('onerror');
  });
});

describe('skills: list and skill dialogs', () => {
  it('filters the list by name or slug, ignoring case', async () => {
    await openSkill(serviceWith());
    const list = screen.getByRole('list', { name: '技能' });
    fireEvent.change(screen.getByRole('searchbox', { name: '搜索名称或标识' }), {
      target: { value: 'MAIL' },
    });
    expect(
      within(list)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Mailmail']);
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'zzz' } });
    expect(screen.getByText('还没有技能')).toBeTruthy();
  });

  it('edits from the fetched detail and insists on a name and instructions', async () => {
    const client = serviceWith();
    await openSkill(client);
    fireEvent.click(screen.getByRole('button', { name: '编辑' }));
    const dialog = await screen.findByRole('dialog', { name: '编辑技能 notes' });
    const instructions = within(dialog).getByLabelText('说明');
    await waitFor(() => expect((instructions as HTMLTextAreaElement).value).toBe('Body'));
    fireEvent.change(instructions, { target: { value: '   ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    expect(toast.error).toHaveBeenCalledWith('请填写名称和说明');
    expect(callsTo(client, 'prompts.upsertSkill')).toEqual([]);

    fireEvent.change(instructions, { target: { value: ' New steps ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    await waitFor(() =>
      expect(callsTo(client, 'prompts.upsertSkill')).toEqual([
        {
          slug: 'notes',
          name: 'Notes',
          description: 'When writing notes',
          instructions: 'New steps',
        },
      ]),
    );
    expect(toast.success).toHaveBeenCalledWith('技能已保存');
  });

  it('deletes a skill only after a confirmation naming it', async () => {
    const client = serviceWith();
    await openSkill(client);
    fireEvent.click(screen.getByRole('button', { name: '删除' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('确定删除技能“Notes”及其全部文件？')).toBeTruthy();
    expect(callsTo(client, 'prompts.deleteSkill')).toEqual([]);
    fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() =>
      expect(callsTo(client, 'prompts.deleteSkill')).toEqual([{ slug: 'notes' }]),
    );
    expect(toast.success).toHaveBeenCalledWith('技能已删除');
  });
});

describe('skills: import dialog', () => {
  const openImport = async (client: Client) => {
    await openSkill(client);
    fireEvent.click(screen.getByRole('button', { name: '导入' }));
    return screen.findByRole('dialog');
  };

  it('fills the text area with a draft, and imports nothing until confirmed', async () => {
    const client = serviceWith();
    const dialog = await openImport(client);
    const generate = within(dialog).getByRole('button', { name: '生成' });
    const fetchMock = stubFetch({ error: '没有可用的 AI 服务' }, 503);
    fireEvent.click(generate);
    expect(toast.error).toHaveBeenCalledWith('请先填写描述');
    expect(fetchMock).not.toHaveBeenCalled();

    fireEvent.change(within(dialog).getByLabelText('用 AI 生成'), {
      target: { value: 'release notes' },
    });
    fireEvent.click(generate);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('没有可用的 AI 服务'));

    const draft = '---\nname: Release notes\n---\nSteps';
    stubFetch({ skillMd: draft });
    fireEvent.click(generate);
    await waitFor(() =>
      expect((within(dialog).getByLabelText('粘贴 SKILL.md') as HTMLTextAreaElement).value).toBe(
        draft,
      ),
    );
    expect(toast.success).toHaveBeenCalledWith('已生成，确认后导入');
    expect(callsTo(client, 'prompts.importSkill')).toEqual([]);
  });

  it('imports pasted text, and refuses empty text without a call', async () => {
    const client = serviceWith();
    const dialog = await openImport(client);
    fireEvent.click(within(dialog).getByRole('button', { name: '导入文本' }));
    expect(toast.error).toHaveBeenCalledWith('请粘贴 SKILL.md 内容');
    expect(callsTo(client, 'prompts.importSkill')).toEqual([]);

    const text = '---\nname: Mail Merge\n---\nSteps';
    fireEvent.change(within(dialog).getByLabelText('粘贴 SKILL.md'), { target: { value: text } });
    fireEvent.click(within(dialog).getByRole('button', { name: '导入文本' }));
    await waitFor(() => expect(callsTo(client, 'prompts.importSkill')).toEqual([{ text }]));
    expect(toast.success).toHaveBeenCalledWith('技能已导入');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('stores what an address gave, under a fallback name when it has none', async () => {
    const client = serviceWith();
    const dialog = await openImport(client);
    const files = [{ path: 'SKILL.md', type: 'text', content: 'x' }];
    const fetchMock = stubFetch({ name: '', description: 'd', files });
    fireEvent.change(within(dialog).getByLabelText('从网址导入'), {
      target: { value: ' https://github.com/o/r ' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '导入网址' }));
    await waitFor(() =>
      expect(callsTo(client, 'prompts.upsertSkill')).toEqual([
        { name: 'imported skill', description: 'd', files },
      ]),
    );
    const [address, init] = fetchMock.mock.calls[0];
    expect(String(address)).toMatch(/\/api\/admin\/skill-import-url$/);
    expect(JSON.parse(String(init?.body))).toEqual({ url: 'https://github.com/o/r' });
    expect(toast.success).toHaveBeenCalledWith('技能已导入');
  });

  it('shows the service refusal of an address and stores nothing', async () => {
    const client = serviceWith();
    const dialog = await openImport(client);
    stubFetch({ error: '不能从本机、内网或保留地址导入' }, 400);
    fireEvent.change(within(dialog).getByLabelText('从网址导入'), {
      target: { value: 'http://127.0.0.1/' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '导入网址' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('不能从本机、内网或保留地址导入'));
    expect(callsTo(client, 'prompts.upsertSkill')).toEqual([]);
  });

  it('posts a zip archive as raw bytes and stores the reply', async () => {
    const client = serviceWith();
    const dialog = await openImport(client);
    const files = [{ path: 'SKILL.md', type: 'text', content: 'x' }];
    const fetchMock = stubFetch({ name: 'Zipped', description: '', files });
    const archive = new File(['PK'], 'skill.zip', { type: 'application/zip' });
    fireEvent.change(within(dialog).getByLabelText('从 zip 导入', { selector: 'input' }), {
      target: { files: [archive] },
    });
    await waitFor(() =>
      expect(callsTo(client, 'prompts.upsertSkill')).toEqual([
        { name: 'Zipped', description: '', files },
      ]),
    );
    const [address, init] = fetchMock.mock.calls[0];
    expect(String(address)).toMatch(/\/api\/admin\/skill-import-zip$/);
    expect(init?.body).toBe(archive);
    expect(toast.success).toHaveBeenCalledWith('压缩包已导入');
  });
});
