import { ShoppingBag } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { RecentPurchase } from '../../core/rpc/contract/orders';
import { pickTitle } from '../common/localize';
import { prefersReducedMotion, stopAnimation } from '../common/motion';
import { buyerName, tickerCycleSeconds, tickerRow } from './ticker';

function PurchaseText({ purchase }: { purchase: RecentPurchase }) {
  const { locale } = useLocale();
  const t = useTexts('home');
  return (
    <>
      <span className="font-medium text-foreground">{buyerName(purchase.email)}</span>{' '}
      {t('purchased')} <span className="tabular-nums">{purchase.num}</span> {t('count')}{' '}
      <span className="text-amber-800 dark:text-amber-300">
        {pickTitle(locale, purchase.product?.title, purchase.product?.title_en)}
      </span>
    </>
  );
}

/** Who bought what lately, as an endless strip that stops under the pointer. */
export function RecentOrdersTicker({ purchases }: { purchases: readonly RecentPurchase[] }) {
  const t = useTexts('home');
  const titleId = useId();
  const rowRef = useRef<HTMLUListElement>(null);
  const row = tickerRow(purchases);
  const seconds = tickerCycleSeconds(row.length);

  useEffect(() => {
    const element = rowRef.current;
    if (!element || typeof element.animate !== 'function' || prefersReducedMotion()) return;
    const animation = element.animate(
      [{ transform: 'translateX(0)' }, { transform: 'translateX(-50%)' }],
      { duration: seconds * 1000, iterations: Infinity, easing: 'linear' },
    );
    const pause = () => animation.pause();
    const play = () => animation.play();
    element.addEventListener('pointerenter', pause);
    element.addEventListener('pointerleave', play);
    return () => {
      element.removeEventListener('pointerenter', pause);
      element.removeEventListener('pointerleave', play);
      stopAnimation(animation);
    };
  }, [seconds]);

  return (
    <section
      aria-labelledby={titleId}
      className="overflow-hidden rounded-2xl border border-border bg-surface shadow-sm"
    >
      <h2
        id={titleId}
        className="flex items-center gap-1.5 border-b border-border px-4 py-2 text-sm font-semibold"
      >
        <ShoppingBag aria-hidden size={15} className="text-amber-700 dark:text-amber-400" />
        {t('recentOrders')}
      </h2>
      {/* Screen readers get each purchase once; the moving strip repeats them. */}
      <ul className="sr-only">
        {purchases.map((purchase, index) => (
          <li key={index}>
            <PurchaseText purchase={purchase} />
          </li>
        ))}
      </ul>
      <div aria-hidden className="overflow-hidden py-2.5 motion-reduce:overflow-x-auto">
        <ul ref={rowRef} data-ticker-row="" className="flex w-max gap-8 px-4 text-sm text-muted">
          {row.map((purchase, index) => (
            <li key={index} className="whitespace-nowrap">
              <PurchaseText purchase={purchase} />
            </li>
          ))}
        </ul>
      </div>
    </section>
  );
}
