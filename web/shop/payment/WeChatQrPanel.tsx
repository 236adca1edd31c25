import { useTexts } from '../../core/i18n/LocaleProvider';
import { usePlatform } from '../../core/platform';
import { useLongPress } from './useLongPress';
import { useLocalQr } from './useLocalQr';
import { useQrSaver } from './useQrSaver';
import { MobileQrActions } from './MobileQrActions';
import { isWebAddress } from './safeAddress';

export interface WeChatQrPanelProps {
  qrCodeUrl: string;
  payUrl?: string | null;
  orderId?: string;
}

const imageClass = 'h-52 w-52 rounded-xl border border-border bg-white object-contain p-2';

/** The WeChat payment code: drawn here from the payment link when we can, else the service's. */
export function WeChatQrPanel({ qrCodeUrl, payUrl, orderId }: WeChatQrPanelProps) {
  const { isMobileApp } = usePlatform();
  const t = useTexts('pay');
  const local = useLocalQr(payUrl);
  const localImage = local.state === 'ready' ? local.image : null;
  const saver = useQrSaver(localImage, orderId);
  const pressHandlers = useLongPress(saver.saveFromLongPress, isMobileApp);

  let shown: string | null = null;
  if (local.state === 'ready') shown = local.image;
  else if (local.state !== 'pending' && isWebAddress(qrCodeUrl)) shown = qrCodeUrl;

  return (
    <div className="flex flex-col items-center gap-3">
      {local.state === 'pending' ? (
        <div
          role="status"
          aria-busy="true"
          aria-label={t('qrLoading')}
          className={`${imageClass} flex items-center justify-center text-2xl text-slate-500`}
        >
          …
        </div>
      ) : shown ? (
        <img
          src={shown}
          alt={t('qrAlt')}
          width={208}
          height={208}
          draggable={false}
          data-qr-source={local.state === 'ready' ? 'local' : 'service'}
          onContextMenu={(event) => event.preventDefault()}
          style={{ WebkitTouchCallout: 'none', WebkitUserSelect: 'none', userSelect: 'none' }}
          className={`${imageClass} touch-manipulation select-none`}
          {...pressHandlers}
        />
      ) : null}
      {isMobileApp && <MobileQrActions saver={saver} />}
    </div>
  );
}
