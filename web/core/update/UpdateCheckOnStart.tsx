import { useEffect } from 'react';
import { checkForUpdate } from './check';

/**
 * Mounted once by the site layout: the one check at start. Later checks are asked for by the
 * user; nothing here repeats it.
 */
export function UpdateCheckOnStart() {
  useEffect(() => {
    void checkForUpdate();
  }, []);
  return null;
}
