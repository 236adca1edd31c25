import { describe, expect, it } from 'vitest';
import type { SkillFile } from '../../core/rpc/contract/prompts';
import {
  addFile,
  addFolder,
  buildTree,
  joinPath,
  kilobytes,
  normalizePath,
  viewForDetail,
  type TreeNode,
} from '../../admin/skills/skillTree';

const text = (path: string, content = ''): SkillFile => ({ path, type: 'text', content });
const bin = (path: string): SkillFile => ({
  path,
  type: 'binary',
  url: '/api/skill-assets/x',
  mime: 'image/png',
  size: 2048,
});

/** The tree as indented lines, folders ending in "/". */
function lines(nodes: TreeNode[]): string[] {
  return nodes.flatMap((node) =>
    node.kind === 'file'
      ? [`${'  '.repeat(node.depth)}${node.name}`]
      : [`${'  '.repeat(node.depth)}${node.name}/`, ...lines(node.children)],
  );
}

describe('skill paths', () => {
  it.each([
    ['SKILL.md', 'SKILL.md'],
    ['  ./a\\b.md ', 'a/b.md'],
    ['/refs//x.md/', 'refs/x.md'],
    [' refs / x.md', 'refs/x.md'],
    ['../../etc/passwd', 'etc/passwd'],
    ['a/./b/../c', 'a/b/c'],
    [' / . / .. ', ''],
  ])('normalises %j to %j', (raw, normalised) => {
    expect(normalizePath(raw)).toBe(normalised);
  });

  it.each([
    ['', ' ./a\\b.md ', 'a/b.md'],
    ['refs', ' ./a\\b.md ', 'refs/a/b.md'],
    ['refs/deep', 'x.md', 'refs/deep/x.md'],
    ['refs', ' ./ ', ''],
  ])('joins %j and %j as %j', (folder, name, joined) => {
    expect(joinPath(folder, name)).toBe(joined);
  });

  it('shows the size in rounded KB', () => {
    expect(kilobytes(1535)).toBe('1 KB');
    expect(kilobytes(1536)).toBe('2 KB');
  });
});

describe('skill tree', () => {
  it('lists folders first, then files, each in text order, without placeholders', () => {
    const tree = buildTree([
      text('b.md'),
      text('SKILL.md'),
      text('refs/z.md'),
      text('empty/.gitkeep'),
      bin('assets/logo.png'),
      text('refs/a/deep.md'),
      text('a.md'),
    ]);
    expect(lines(tree.children)).toEqual([
      'assets/',
      '  logo.png',
      'empty/',
      'refs/',
      '  a/',
      '    deep.md',
      '  z.md',
      'SKILL.md',
      'a.md',
      'b.md',
    ]);
  });
});

describe('new files and folders', () => {
  it('creates a typed name with spaces, "./" and a backslash under the target folder', () => {
    const outcome = addFile([text('SKILL.md')], 'refs', '  ./notes\\today.md ');
    expect(outcome).toMatchObject({ kind: 'added', path: 'refs/notes/today.md' });
  });

  it('removes the placeholder of a new folder once a file is created in it', () => {
    const folder = addFolder([text('SKILL.md')], '', 'references');
    if (folder.kind !== 'added') throw new Error(folder.kind);
    expect(folder.files.map((f) => f.path)).toEqual(['SKILL.md', 'references/.gitkeep']);
    const file = addFile(folder.files, folder.path, 'a.md');
    if (file.kind !== 'added') throw new Error(file.kind);
    expect(file.files.map((f) => f.path)).toEqual(['SKILL.md', 'references/a.md']);
  });

  it.each([
    ['file', () => addFile([text('SKILL.md'), text('refs/a.md')], 'refs', ' a.md'), 'refs/a.md'],
    ['folder by file', () => addFolder([text('refs/a.md')], '', 'refs'), 'refs'],
    ['folder by placeholder', () => addFolder([text('refs/.gitkeep')], '', './refs/'), 'refs'],
  ])('reports an existing %s', (_label, run, path) => {
    expect(run()).toEqual({ kind: 'exists', path });
  });

  it('ignores a blank name', () => {
    expect(addFile([], 'refs', ' ./ ').kind).toBe('invalid');
    expect(addFolder([], '', '..').kind).toBe('invalid');
  });
});

describe('file view after a detail arrives', () => {
  const files = [text('SKILL.md'), text('refs/a.md'), text('refs/b/c.md')];

  it('starts another skill on SKILL.md at the root with folders collapsed', () => {
    const view = viewForDetail(
      { slug: 'old', selected: 'x.md', target: 'refs', expanded: ['refs'] },
      'new',
      files,
    );
    expect(view).toEqual({ slug: 'new', selected: 'SKILL.md', target: '', expanded: [] });
  });

  it('keeps the selection and target of the same skill when they still exist', () => {
    const view = viewForDetail(
      { slug: 's', selected: 'refs/a.md', target: 'refs/b', expanded: [] },
      's',
      files,
    );
    expect(view).toEqual({
      slug: 's',
      selected: 'refs/a.md',
      target: 'refs/b',
      expanded: ['refs', 'refs/b'],
    });
  });

  it('falls back to SKILL.md (or the first file) and the root when they are gone', () => {
    const gone = { slug: 's', selected: 'old.md', target: 'gone', expanded: [] };
    expect(viewForDetail(gone, 's', files)).toMatchObject({ selected: 'SKILL.md', target: '' });
    expect(
      viewForDetail(gone, 's', [text('z.md'), text('a/.gitkeep'), text('b.md')]),
    ).toMatchObject({ selected: 'b.md' });
  });
});
