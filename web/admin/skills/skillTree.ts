// The skills editor's file-tree rules, kept apart from the screen so they can be checked alone.
import type { SkillFile } from '../../core/rpc/contract/prompts';

export const SKILL_MAIN = 'SKILL.md';
export const FOLDER_PLACEHOLDER = '.gitkeep';

/**
 * Trimmed, backslashes turned into "/", every segment trimmed, and empty, "." and ".." segments
 * removed (the service applies the same rule).
 */
export function normalizePath(path: string): string {
  return path
    .trim()
    .replace(/\\/g, '/')
    .split('/')
    .map((segment) => segment.trim())
    .filter((segment) => segment !== '' && segment !== '.' && segment !== '..')
    .join('/');
}

/** A normalised name under a folder ("" is the root); "" when the name normalises to nothing. */
export function joinPath(folder: string, name: string): string {
  const tail = normalizePath(name);
  if (!tail) return '';
  return folder ? `${folder}/${tail}` : tail;
}

export function parentOf(path: string): string {
  const at = path.lastIndexOf('/');
  return at < 0 ? '' : path.slice(0, at);
}

export function baseName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

export function isPlaceholder(path: string): boolean {
  return baseName(path) === FOLDER_PLACEHOLDER;
}

/** Every folder a path lies in: "a/b/c.md" gives "a" and "a/b". */
export function foldersOf(path: string): string[] {
  const parts = path.split('/').slice(0, -1);
  return parts.map((_, at) => parts.slice(0, at + 1).join('/'));
}

/** Every folder of the list, in text order. */
export function allFolders(files: readonly SkillFile[]): string[] {
  const folders = new Set<string>();
  for (const file of files) for (const folder of foldersOf(file.path)) folders.add(folder);
  return [...folders].sort(byText);
}

/** A folder exists while its placeholder or any file lies under it. */
export function folderExists(files: readonly SkillFile[], folder: string): boolean {
  return files.some((file) => file.path.startsWith(`${folder}/`));
}

export interface TreeFolder {
  kind: 'folder';
  name: string;
  path: string;
  depth: number;
  children: TreeNode[];
}

export interface TreeFile {
  kind: 'file';
  name: string;
  path: string;
  depth: number;
  file: SkillFile;
}

export type TreeNode = TreeFolder | TreeFile;

function byText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * The tree of the list: every path prefix is a folder, placeholders are not shown as files, and
 * each folder lists its folders first, then its files, each group in text order of their names.
 */
export function buildTree(files: readonly SkillFile[]): TreeFolder {
  const root: TreeFolder = { kind: 'folder', name: '', path: '', depth: -1, children: [] };
  const folders = new Map<string, TreeFolder>([['', root]]);
  const folderFor = (path: string): TreeFolder => {
    const known = folders.get(path);
    if (known) return known;
    const parent = folderFor(parentOf(path));
    const made: TreeFolder = {
      kind: 'folder',
      name: baseName(path),
      path,
      depth: parent.depth + 1,
      children: [],
    };
    parent.children.push(made);
    folders.set(path, made);
    return made;
  };
  for (const file of [...files].sort((a, b) => byText(a.path, b.path))) {
    const folder = folderFor(parentOf(file.path));
    if (isPlaceholder(file.path)) continue;
    folder.children.push({
      kind: 'file',
      name: baseName(file.path),
      path: file.path,
      depth: folder.depth + 1,
      file,
    });
  }
  const order = (node: TreeFolder) => {
    node.children.sort((a, b) =>
      a.kind !== b.kind ? (a.kind === 'folder' ? -1 : 1) : byText(a.name, b.name),
    );
    for (const child of node.children) if (child.kind === 'folder') order(child);
  };
  order(root);
  return root;
}

/** The file to show when a skill opens: "SKILL.md", else the first file that is not a placeholder. */
export function defaultFile(files: readonly SkillFile[]): string | null {
  if (files.some((file) => file.path === SKILL_MAIN)) return SKILL_MAIN;
  const shown = files.filter((file) => !isPlaceholder(file.path)).map((file) => file.path);
  return shown.sort(byText)[0] ?? null;
}

export interface FileView {
  slug: string | null;
  selected: string | null;
  target: string;
  expanded: string[];
}

/**
 * The file manager's view after a skill's detail arrives. Another skill: its main file, folders
 * collapsed, the root targeted. The same skill again: every folder expanded, the selected file
 * and the target folder kept where they still exist.
 */
export function viewForDetail(
  previous: FileView,
  slug: string,
  files: readonly SkillFile[],
): FileView {
  if (previous.slug !== slug) {
    return { slug, selected: defaultFile(files), target: '', expanded: [] };
  }
  const selected =
    previous.selected && files.some((file) => file.path === previous.selected)
      ? previous.selected
      : defaultFile(files);
  const target = previous.target && folderExists(files, previous.target) ? previous.target : '';
  return { slug, selected, target, expanded: allFolders(files) };
}

/** The size line of a binary file: bytes ÷ 1 024, rounded. */
export function kilobytes(size: number): string {
  return `${Math.round(size / 1024)} KB`;
}

export type AddOutcome =
  | { kind: 'invalid' }
  | { kind: 'exists'; path: string }
  | { kind: 'added'; path: string; files: SkillFile[] };

/** An empty text file named under the target; the placeholders of its folders go. */
export function addFile(files: readonly SkillFile[], target: string, name: string): AddOutcome {
  const path = joinPath(target, name);
  if (!path) return { kind: 'invalid' };
  if (files.some((file) => file.path === path)) return { kind: 'exists', path };
  const placeholders = new Set(foldersOf(path).map((folder) => `${folder}/${FOLDER_PLACEHOLDER}`));
  return {
    kind: 'added',
    path,
    files: [
      ...files.filter((file) => !placeholders.has(file.path)),
      { path, type: 'text', content: '' },
    ],
  };
}

/** A folder named under the target, kept by its placeholder until a file lands in it. */
export function addFolder(files: readonly SkillFile[], target: string, name: string): AddOutcome {
  const path = joinPath(target, name);
  if (!path) return { kind: 'invalid' };
  if (folderExists(files, path)) return { kind: 'exists', path };
  return {
    kind: 'added',
    path,
    files: [...files, { path: `${path}/${FOLDER_PLACEHOLDER}`, type: 'text', content: '' }],
  };
}
