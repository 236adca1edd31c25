import { X } from 'lucide-react';
import { Dialog } from 'radix-ui';
import type { ReactNode } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { CryptoView } from './CryptoView';
import { WeChatView } from './WeChatView';

/** Crypto payment details, made by the caller from the service's answer. */
export interface CryptoPaymentInfo {
  /** Amount to send, in `currency`. */
  amount: number;
  address: string;
  /** Currency code, for example "usdttrc20". */
  currency: string;
  network?: string | null;
  /** Memo or destination tag that must go with the transfer. */
  memo?: string | null;
  /** Seconds until the payment expires (callers use 1200 when the service gives none). */
  remainingSeconds: number;
}

export interface PaymentDialogProps {
  open: boolean;
  onClose: () => void;
  /** Yuan amount, printed as a plain number. */
  price: number;
  /** Replaces "¥" and the price in the crypto view's comparison line. */
  priceText?: string;
  /** The service's QR image address; empty while the order is still being created. */
  qrCodeUrl: string;
  /** WeChat payment link, drawn locally as a branded QR when present. */
  payUrl?: string | null;
  orderId?: string;
  /** "微信", "crypto", or a "USDT…" method. */
  payment: string;
  cryptoInfo?: CryptoPaymentInfo | null;
  cryptoHint?: string;
  wechatHint?: string;
}

export function isCryptoPayment(payment: string, cryptoInfo?: CryptoPaymentInfo | null): boolean {
  return payment === 'crypto' || payment.startsWith('USDT') || Boolean(cryptoInfo);
}

function DialogFrame({ children }: { children: ReactNode }) {
  const t = useTexts('pay');
  return (
    <Dialog.Portal>
      <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50 backdrop-blur-[2px]" />
      <Dialog.Content
        aria-describedby={undefined}
        className="fixed top-1/2 left-1/2 z-50 max-h-[calc(100dvh-2rem)] w-[calc(100vw-2rem)] max-w-sm -translate-x-1/2 -translate-y-1/2 overflow-y-auto rounded-2xl border border-border bg-surface p-5 text-foreground shadow-2xl focus:outline-none"
      >
        {children}
        <Dialog.Close asChild>
          <button
            type="button"
            aria-label={t('close')}
            className="absolute top-3 right-3 rounded-full p-1.5 text-muted hover:bg-border/60 hover:text-foreground focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
          >
            <X aria-hidden size={18} />
          </button>
        </Dialog.Close>
      </Dialog.Content>
    </Dialog.Portal>
  );
}

/** The pay step: the WeChat QR or the crypto transfer details, in a small modal dialog. */
export function PaymentDialog(props: PaymentDialogProps) {
  const { open, onClose, payment, cryptoInfo } = props;
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogFrame>
        {isCryptoPayment(payment, cryptoInfo) ? (
          <CryptoView
            open={open}
            info={cryptoInfo ?? null}
            price={props.price}
            priceText={props.priceText}
            hint={props.cryptoHint}
          />
        ) : (
          <WeChatView
            price={props.price}
            qrCodeUrl={props.qrCodeUrl}
            payUrl={props.payUrl}
            orderId={props.orderId}
            hint={props.wechatHint}
          />
        )}
      </DialogFrame>
    </Dialog.Root>
  );
}
