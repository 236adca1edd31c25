import { X } from 'lucide-react';
import { Dialog } from 'radix-ui';
import { useLayoutEffect, useRef, type ReactNode } from 'react';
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

/**
 * Remembers what had focus before the dialog opened, so that closing it (Escape, the close
 * control, or the caller) puts the keyboard back there. The dialog has no trigger of its own: it
 * is opened by whatever started the payment, so without this the focus would fall to the page.
 * The last focus outside the dialog is followed while it is closed, because an opener that is
 * disabled while the dialog shows may already have lost focus by the time the dialog mounts.
 */
function useReturnFocus(open: boolean) {
  const opener = useRef<HTMLElement | null>(null);
  // A layout effect, so that it runs before the dialog moves focus inside itself.
  useLayoutEffect(() => {
    // What had focus when the dialog was first drawn; after that, focus events tell.
    const active = document.activeElement;
    if (!opener.current && active instanceof HTMLElement && active !== document.body) {
      opener.current = active;
    }
    if (open) return;
    const note = (event: FocusEvent) => {
      if (event.target instanceof HTMLElement) opener.current = event.target;
    };
    document.addEventListener('focusin', note);
    return () => document.removeEventListener('focusin', note);
  }, [open]);
  return (event: Event) => {
    const target = opener.current;
    if (!target?.isConnected) return;
    event.preventDefault();
    target.focus();
  };
}

function DialogFrame({
  children,
  onCloseAutoFocus,
}: {
  children: ReactNode;
  onCloseAutoFocus: (event: Event) => void;
}) {
  const t = useTexts('pay');
  return (
    <Dialog.Portal>
      <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50 backdrop-blur-[2px]" />
      <Dialog.Content
        aria-describedby={undefined}
        onCloseAutoFocus={onCloseAutoFocus}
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
  const returnFocus = useReturnFocus(open);
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogFrame onCloseAutoFocus={returnFocus}>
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
