import { Copy } from 'lucide-react';
import { Dialog } from 'radix-ui';
import { useEffect, useState } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { makeCryptoQr } from './brandedQr';
import { copyWithToast } from './copyText';
import { cryptoQrText } from './cryptoUri';
import type { CryptoPaymentInfo } from './PaymentDialog';
import { COUNTDOWN_URGENT_SECONDS, formatCountdown, useCountdown } from './useCountdown';

export interface CryptoViewProps {
  open: boolean;
  info: CryptoPaymentInfo | null;
  price: number;
  priceText?: string;
  hint?: string;
}

function useCryptoQr(text: string | null): string | null {
  const [made, setMade] = useState<{ text: string; image: string } | null>(null);
  useEffect(() => {
    if (!text) return;
    let live = true;
    // A failure leaves the "generating" line in place.
    makeCryptoQr(text).then(
      (image) => live && setMade({ text, image }),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [text]);
  return made && made.text === text ? made.image : null;
}

function CopyBox({
  title,
  value,
  confirmation,
  copyLabel,
  warning = false,
}: {
  title: string;
  value: string;
  confirmation: string;
  copyLabel: string;
  /** Losing this value loses the money: drawn in warning colours. */
  warning?: boolean;
}) {
  const frame = warning
    ? 'border-red-300 bg-red-50 dark:border-red-800 dark:bg-red-950/40'
    : 'border-border bg-background/60';
  const pay = useTexts('pay');
  const label = warning ? 'text-red-700 dark:text-red-300' : 'text-muted';
  return (
    <div className={`rounded-xl border p-3 text-left ${frame}`}>
      <div className="mb-1 flex items-center justify-between gap-2">
        <span className={`text-xs font-medium ${label}`}>{title}</span>
        <button
          type="button"
          onClick={() => void copyWithToast(value, confirmation, pay('copyFailed'))}
          aria-label={copyLabel}
          className="inline-flex items-center gap-1 rounded-md px-2 py-0.5 text-xs font-medium text-accent hover:bg-accent/10 focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
        >
          <Copy aria-hidden size={12} />
          复制
        </button>
      </div>
      <p className="font-mono text-xs break-all select-all">{value}</p>
    </div>
  );
}

export function CryptoView({ open, info, price, priceText, hint }: CryptoViewProps) {
  const t = useTexts('buy');
  const pay = useTexts('pay');
  const seconds = useCountdown(open ? info : null);
  const qr = useCryptoQr(cryptoQrText(info));
  const currency = info?.currency ? info.currency.toUpperCase() : 'CRYPTO';
  const urgent = seconds !== null && seconds <= COUNTDOWN_URGENT_SECONDS;

  return (
    <div data-pay-view="crypto" className="flex flex-col gap-4 pt-2 text-center">
      <div className="flex flex-col items-center gap-1">
        <Dialog.Title className="flex items-center gap-2 text-sm font-semibold">
          <span
            aria-hidden
            className="inline-flex h-6 w-6 items-center justify-center rounded-full bg-emerald-600 text-white"
          >
            ₮
          </span>
          <span>
            {currency}
            {info?.network ? ` · ${info.network}` : ''}
          </span>
        </Dialog.Title>
        <p className="text-2xl font-bold tabular-nums">
          {info ? `${info.amount} ${currency}` : '...'}
        </p>
        {seconds !== null && (
          <p
            data-testid="countdown"
            data-urgent={urgent}
            className={`text-sm font-medium tabular-nums ${urgent ? 'text-red-600 dark:text-red-400' : 'text-blue-600 dark:text-blue-400'}`}
          >
            ⏱ 剩余 {formatCountdown(seconds)}
          </p>
        )}
      </div>

      <div className="flex justify-center">
        {qr ? (
          <img
            src={qr}
            alt={pay('cryptoQrAlt')}
            width={256}
            height={256}
            draggable={false}
            data-testid="crypto-qr"
            className="h-64 w-64 rounded-xl bg-white"
          />
        ) : (
          <div className="flex h-64 w-64 items-center justify-center rounded-xl bg-border/50 text-sm text-muted">
            生成付款码中...
          </div>
        )}
      </div>

      {info && (
        <CopyBox
          title="收款地址"
          value={info.address}
          confirmation="地址已复制"
          copyLabel={pay('copyAddressAria')}
        />
      )}
      {info?.memo && (
        <CopyBox
          title="MEMO / TAG(必填,否则丢币)"
          value={info.memo}
          confirmation="已复制"
          copyLabel={pay('copyMemoAria')}
          warning
        />
      )}

      <p className="text-sm">
        {priceText ?? `¥${price}`}
        {info ? ` ≈ ${info.amount} ${currency}` : ''}
      </p>
      <p className="text-xs text-muted">{hint ?? t('usdtConfirm')}</p>
    </div>
  );
}
