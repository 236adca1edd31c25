import { Tabs } from 'radix-ui';
import { useState } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { isValidEmail, useCustomerSession } from '../../core/session';
import { LookupField } from './LookupField';
import { emailLookupHref, orderLookupHref } from './lookupLinks';
import { MyOrdersList } from './MyOrdersList';
import { DarkHeader, PlaceholderCard } from './OrderScreenParts';

const panelClass = 'rounded-2xl border border-border bg-surface p-5 shadow-sm';
const tabClass =
  'flex-1 rounded-lg px-3 py-2 text-sm font-medium text-muted focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none data-[state=active]:bg-surface data-[state=active]:text-foreground data-[state=active]:shadow-sm';

function OrderNumberLookup() {
  const t = useTexts('order');
  const [text, setText] = useState('');
  return (
    <LookupField
      label={t('orderId')}
      description={t('orderIdDesc')}
      placeholder={t('orderIdPlaceholder')}
      type="text"
      value={text}
      onChange={setText}
      href={orderLookupHref(text)}
    />
  );
}

function EmailLookup() {
  const t = useTexts('order');
  const buy = useTexts('buy');
  const [text, setText] = useState('');
  return (
    <LookupField
      label={t('email')}
      description={t('emailDesc')}
      placeholder={t('emailPlaceholder')}
      type="email"
      value={text}
      onChange={setText}
      href={emailLookupHref(text)}
      error={text && !isValidEmail(text) ? buy('errorInvalidEmail') : undefined}
    />
  );
}

function LookupDesk() {
  const t = useTexts('order');
  const more = useTexts('orders');
  return (
    <div className="flex flex-col gap-4">
      <DarkHeader label={t('search')} heading={t('searchTitle')}>
        <p className="mt-2 max-w-2xl text-sm text-slate-300">{t('searchDesc')}</p>
      </DarkHeader>
      <section aria-labelledby="order-lookup-desk" className={panelClass}>
        <div className="mb-4 flex flex-wrap items-start justify-between gap-2">
          <div>
            <h2 id="order-lookup-desk" className="font-semibold">
              {t('searchPlatform')}
            </h2>
            <p className="text-sm text-muted">{t('searchHint')}</p>
          </div>
          <span className="rounded-full bg-amber-100 px-2.5 py-0.5 text-xs font-medium text-amber-800 dark:bg-amber-900/50 dark:text-amber-200">
            {t('last5')}
          </span>
        </div>
        <Tabs.Root defaultValue="email" className="flex flex-col gap-4">
          <Tabs.List
            aria-label={more('lookupMethod')}
            className="flex gap-1 rounded-xl bg-background p-1"
          >
            <Tabs.Trigger value="email" className={tabClass}>
              {t('emailTab')}
            </Tabs.Trigger>
            <Tabs.Trigger value="order" className={tabClass}>
              {t('orderTab')}
            </Tabs.Trigger>
          </Tabs.List>
          <Tabs.Content value="email">
            <EmailLookup />
          </Tabs.Content>
          <Tabs.Content value="order">
            <OrderNumberLookup />
          </Tabs.Content>
        </Tabs.Root>
      </section>
    </div>
  );
}

function SignedInHistory() {
  const t = useTexts('order');
  return (
    <div className="flex flex-col gap-4">
      <DarkHeader label={t('search')} heading={t('myOrdersTitle')} />
      <MyOrdersList />
    </div>
  );
}

function LoadingLookup() {
  const t = useTexts('order');
  return (
    <div className="flex flex-col gap-4">
      <DarkHeader heading={t('search')}>
        <div className="mt-3 h-3 w-2/3 animate-pulse rounded bg-white/20" />
      </DarkHeader>
      <PlaceholderCard />
    </div>
  );
}

/** Order look-up: by number or e-mail for visitors, the customer's own orders when signed in. */
export function OrderSearchScreen() {
  const session = useCustomerSession();
  let body;
  if (!session.ready || (session.token !== '' && session.isLoading)) body = <LoadingLookup />;
  else if (session.isLoggedIn) body = <SignedInHistory />;
  else body = <LookupDesk />;
  return (
    <section data-screen="orderSearch" className="mx-auto max-w-3xl py-6">
      {body}
    </section>
  );
}
