import { rpc } from '../../core/rpc/hooks';
import type { OnlinePresence } from '../../core/rpc/contract/orders';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminFormat, useRegionName } from '../i18n/format';
import { Card, mutedClass } from './parts';
import {
  countryFlag,
  firstOf,
  PRESENCE_ADDRESSES,
  PRESENCE_COUNTRIES,
  PRESENCE_EMAILS,
  wholePercent,
} from './rules';

export const PRESENCE_REFETCH_MS = 20_000;

type Country = OnlinePresence['byCountry'][number];

const times = (count: number) => (count > 1 ? ` ×${count}` : '');

function CountryRow({ country, total }: { country: Country; total: number }) {
  const t = useAdminTexts();
  const region = useRegionName();
  const unknown = country.country === 'unknown';
  const { shown, more } = firstOf(country.ips, PRESENCE_ADDRESSES);
  return (
    <li className="py-1.5">
      <div className="flex items-center gap-2 text-sm">
        <span aria-hidden>{countryFlag(country.country)}</span>
        <span className="min-w-0 flex-1 truncate">
          {unknown ? t('presenceUnknownGeo') : region(country.country)}
        </span>
        <span className="tabular-nums">{country.count}</span>
        <span className={`w-10 text-right text-xs tabular-nums ${mutedClass}`}>
          {wholePercent(country.count, total)}%
        </span>
      </div>
      <ul className={`ml-6 text-xs ${mutedClass}`}>
        {shown.map((ip) => (
          <li key={ip.ip} className="truncate">
            {ip.place ? `📍 ${ip.place}` : ip.ip === 'unknown' ? t('presenceUnknownIp') : ip.ip}
            {times(ip.count)}
          </li>
        ))}
        {more > 0 && <li>+{more}</li>}
      </ul>
    </li>
  );
}

/** Who is on the storefront now, asked again every 20 s and when the window regains focus. */
export function PresenceCard() {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const query = rpc.orders.onlinePresence.useQuery(undefined, {
    refetchInterval: PRESENCE_REFETCH_MS,
    refetchOnWindowFocus: true,
  });
  const data = query.data;
  if (data && !data.available) {
    return (
      <p
        className={`rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4 text-sm ${mutedClass}`}
      >
        {t('presenceUnavailable')}
      </p>
    );
  }
  const countries = data?.byCountry ?? [];
  const listedTotal = countries.reduce((sum, c) => sum + c.count, 0);
  const { shown: shownCountries } = firstOf(countries, PRESENCE_COUNTRIES);
  const { shown: emails } = firstOf(data?.byEmail, PRESENCE_EMAILS);
  const anonymous = data?.anonymous ?? 0;
  const title = (
    <span className="flex items-center gap-2">
      <span aria-hidden className="relative flex h-2.5 w-2.5">
        <span className="absolute inline-flex h-full w-full animate-ping rounded-full bg-green-500 opacity-60" />
        <span className="relative inline-flex h-2.5 w-2.5 rounded-full bg-green-600" />
      </span>
      {t('presenceTitle')}
    </span>
  );
  return (
    <Card
      labelledBy="sales-presence"
      title={title}
      aside={<span className={`text-xs ${mutedClass}`}>{t('presenceLiveHint')}</span>}
    >
      <div className="grid gap-4 md:grid-cols-[10rem_1fr_1fr]">
        <div>
          <p className={`text-xs ${mutedClass}`}>{t('presenceOnline')}</p>
          <p className="text-3xl font-semibold tabular-nums" data-testid="presence-total">
            {data ? f.count(data.total) : '—'}
          </p>
          <p className={`text-xs ${mutedClass}`}>
            {t('presenceLoggedIn')} {data ? f.count(data.loggedIn) : '—'} · {t('presenceAnon')}{' '}
            {data ? f.count(anonymous) : '—'}
          </p>
        </div>
        <div>
          <h4 className={`mb-1 text-xs font-medium ${mutedClass}`}>{t('presenceByCountry')}</h4>
          {shownCountries.length === 0 ? (
            <p className={`text-sm ${mutedClass}`}>{t('presenceEmpty')}</p>
          ) : (
            <ul aria-label={t('presenceByCountry')}>
              {shownCountries.map((c) => (
                <CountryRow key={c.country} country={c} total={listedTotal} />
              ))}
            </ul>
          )}
        </div>
        <div>
          <h4 className={`mb-1 text-xs font-medium ${mutedClass}`}>{t('presenceByUser')}</h4>
          {emails.length === 0 && anonymous <= 0 ? (
            <p className={`text-sm ${mutedClass}`}>{t('presenceEmpty')}</p>
          ) : (
            <ul aria-label={t('presenceByUser')} className="text-sm">
              {emails.map((e) => (
                <li key={e.email} className="truncate py-0.5">
                  {e.email}
                  <span className={mutedClass}>{times(e.count)}</span>
                </li>
              ))}
              {anonymous > 0 && (
                <li className={`py-0.5 ${mutedClass}`}>
                  {t('presenceAnon')} ×{anonymous}
                </li>
              )}
            </ul>
          )}
        </div>
      </div>
    </Card>
  );
}
