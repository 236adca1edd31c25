import { useEffect, useState } from 'react';
import { makeBrandedQr } from './brandedQr';
import { isPayLink } from './safeAddress';

export type LocalQr =
  | { state: 'none' }
  | { state: 'pending' }
  | { state: 'ready'; image: string }
  | { state: 'failed' };

interface Made {
  source: string;
  image: string | null;
}

/** The branded QR of a payment link, made on this device; 'none' for a missing or unsafe link. */
export function useLocalQr(payUrl: string | null | undefined): LocalQr {
  const link = isPayLink(payUrl) ? payUrl : null;
  const [made, setMade] = useState<Made | null>(null);

  useEffect(() => {
    if (!link) return;
    let live = true;
    makeBrandedQr(link).then(
      (image) => live && setMade({ source: link, image }),
      () => live && setMade({ source: link, image: null }),
    );
    return () => {
      live = false;
    };
  }, [link]);

  if (!link) return { state: 'none' };
  if (!made || made.source !== link) return { state: 'pending' };
  return made.image ? { state: 'ready', image: made.image } : { state: 'failed' };
}
