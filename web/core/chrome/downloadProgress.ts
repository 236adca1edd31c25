import type { InstallProgress } from '../update/updateState';

/**
 * Filled share of the download strip in percent, never so thin that it cannot be seen; null
 * while the host does not know the size yet.
 */
export function stripPercent({ downloaded, total }: InstallProgress): number | null {
  if (!(total > 0)) return null;
  return Math.min(100, Math.max(3, (downloaded / total) * 100));
}
