import { useTexts } from '../../../core/i18n/LocaleProvider';
import { toast } from '../../../core/toast';
import { openPaymentPage } from './partnerOrder';
import { PARTNER_TEXT } from './partnerRules';

/** The created order: its number and the way to the partner's payment page. */
export function PartnerResultCard({
  paymentUrl,
  orderId,
}: {
  paymentUrl: string;
  orderId: string;
}) {
  const t = useTexts('buy');
  return (
    <div
      role="status"
      data-testid="partner-result"
      className="flex flex-col items-center gap-3 rounded-2xl border border-border bg-surface px-5 py-8 text-center"
    >
      <span aria-hidden="true" className="text-4xl">
        ✅
      </span>
      <h2 className="text-lg font-semibold">{PARTNER_TEXT.created}</h2>
      <p className="text-sm text-muted">
        {PARTNER_TEXT.orderNumber}
        <span className="font-mono text-foreground select-all">{orderId}</span>
      </p>
      <button
        type="button"
        // Opened from the click itself: the desktop window only hands an address to the system
        // browser when the user asked for it, and browsers block pop-ups that are not.
        onClick={() => {
          if (!openPaymentPage(paymentUrl)) toast.error(t('orderFailed'));
        }}
        className="flex min-h-12 items-center justify-center rounded-xl bg-emerald-700 px-6 text-base font-semibold text-white hover:bg-emerald-800 focus-visible:ring-2 focus-visible:ring-accent focus-visible:ring-offset-2 focus-visible:outline-none dark:bg-emerald-500 dark:text-emerald-950 dark:hover:bg-emerald-400 dark:focus-visible:ring-offset-surface"
      >
        {PARTNER_TEXT.goPay}
      </button>
    </div>
  );
}
