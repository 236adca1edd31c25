import { Dialog } from 'radix-ui';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { WeChatQrPanel } from './WeChatQrPanel';

export interface WeChatViewProps {
  price: number;
  qrCodeUrl: string;
  payUrl?: string | null;
  orderId?: string;
  hint?: string;
}

export function WeChatView({ price, qrCodeUrl, payUrl, orderId, hint }: WeChatViewProps) {
  const t = useTexts('buy');
  const pay = useTexts('pay');
  return (
    <div data-pay-view="wechat" className="flex flex-col items-center gap-4 pt-2 text-center">
      <div className="flex flex-col items-center gap-1">
        <Dialog.Title className="text-base font-semibold">{t('scanPay')}</Dialog.Title>
        <p className="text-2xl font-bold text-emerald-600 tabular-nums dark:text-emerald-400">
          ¥{price}
        </p>
      </div>
      {qrCodeUrl ? (
        <WeChatQrPanel qrCodeUrl={qrCodeUrl} payUrl={payUrl} orderId={orderId} />
      ) : (
        // The service has not answered yet; the panel waits for its QR address even when it
        // could draw the code from the payment link alone.
        <div
          data-testid="qr-loading"
          role="status"
          aria-busy="true"
          aria-label={pay('qrLoading')}
          className="h-52 w-52 animate-pulse rounded-xl bg-border/70"
        />
      )}
      <p className="text-xs text-muted">{hint ?? t('payComplete')}</p>
    </div>
  );
}
