import type { ReactNode } from 'react';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { StandardProduct } from '../../core/rpc/contract/products';
import { AuroraBackdrop } from '../common/AuroraBackdrop';
import { ProductIcon, resolveProductIcon } from '../../core/ui/logo/ProductIcon';
import { pickTitle } from '../common/localize';
import { formatYuan } from './orderRules';

const AUTO_DELIVERY = '自动发货';

/** The delivery label; the service writes it in Chinese, so the common one is translated. */
export function deliveryLabel(payType: string, locale: string): string {
  return locale !== 'zh' && payType === AUTO_DELIVERY ? 'Auto-Delivery' : payType;
}

function Chip({ children }: { children: ReactNode }) {
  return (
    <span className="rounded-full border border-white/20 bg-white/10 px-2.5 py-0.5 text-xs font-medium text-white">
      {children}
    </span>
  );
}

/** The dark head of a standard product: icon, delivery and stock chips, title and price. */
export function ProductHeader({ item }: { item: StandardProduct }) {
  const { locale } = useLocale();
  const t = useTexts('buy');
  const title = pickTitle(locale, item.title, item.title_en);
  const formerPrice = item.origin_price ?? 0;
  return (
    <header className="relative isolate overflow-hidden rounded-2xl bg-[#0c1a14] px-5 py-6 text-white">
      <AuroraBackdrop intensity={0.85} />
      <div className="relative flex flex-col items-center gap-4 text-center">
        {/* The icon follows the Chinese title, which every product has, so it is the same in
            every language. */}
        <ProductIcon icon={resolveProductIcon(item.title)} size={176} />
        <div className="flex flex-wrap justify-center gap-2">
          {item.pay_type && <Chip>{deliveryLabel(item.pay_type, locale)}</Chip>}
          <Chip>
            {t('stock')} <span className="tabular-nums">{item.num}</span>
          </Chip>
        </div>
        <h1 className="text-xl font-semibold tracking-tight sm:text-2xl">{title}</h1>
        <p className="flex items-baseline gap-2">
          <span className="text-3xl font-bold text-amber-300 tabular-nums">
            {formatYuan(item.price)}
          </span>
          {formerPrice > 0 && (
            <s className="text-sm text-white/70 tabular-nums">{formatYuan(formerPrice)}</s>
          )}
        </p>
      </div>
    </header>
  );
}
