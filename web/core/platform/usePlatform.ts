import { useEffect, useState } from 'react';
import { DEFAULT_PLATFORM, detectPlatform, type PlatformRecord } from './detect';

/**
 * The platform record for components. The first render always sees the default record so that
 * it matches a render without a window; the real record arrives right after mounting.
 */
export function usePlatform(): PlatformRecord {
  const [record, setRecord] = useState<PlatformRecord>(DEFAULT_PLATFORM);
  useEffect(() => {
    // The second pass after mount is the point of this hook, not an accident.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setRecord(detectPlatform());
  }, []);
  return record;
}
