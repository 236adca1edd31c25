import { Apple, Download, Laptop } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { config } from '../../core/config';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { LocaleLink, PATHS } from '../../core/nav';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { APP_VERSION_PATH } from '../../core/update/check';
import {
  DOWNLOAD_SYSTEMS,
  EMPTY_RELEASE,
  readReleaseRecord,
  recommendedSystem,
  resolveDownload,
  type DownloadSystem,
  type ReleaseRecord,
} from './downloadRules';
import { makePhoneQr, type QrMaker } from './phoneQr';

function WindowsMark() {
  return (
    <svg aria-hidden viewBox="0 0 24 24" width={32} height={32} fill="currentColor">
      <path d="M3 5.5 10.5 4.5v7H3zM11.5 4.4 21 3v8.5h-9.5zM3 12.5h7.5v7L3 18.5zM11.5 12.5H21V21l-9.5-1.4z" />
    </svg>
  );
}

function AndroidMark() {
  return (
    <svg aria-hidden viewBox="0 0 24 24" width={32} height={32} fill="currentColor">
      <path d="M6 10h12v7a1 1 0 0 1-1 1h-1v3h-2v-3h-4v3H8v-3H7a1 1 0 0 1-1-1zM3.5 10a1 1 0 0 1 2 0v5a1 1 0 0 1-2 0zm15 0a1 1 0 0 1 2 0v5a1 1 0 0 1-2 0zM6 9a6 6 0 0 1 2.6-4.6L7.5 2.6l.9-.5 1.1 1.9a6.2 6.2 0 0 1 5 0l1.1-1.9.9.5-1.1 1.8A6 6 0 0 1 18 9zm3.5-2.5a.8.8 0 1 0 0 1.6.8.8 0 0 0 0-1.6zm5 0a.8.8 0 1 0 0 1.6.8.8 0 0 0 0-1.6z" />
    </svg>
  );
}

const ICONS: Record<DownloadSystem, ReactNode> = {
  windows: <WindowsMark />,
  macos: <Laptop aria-hidden size={32} />,
  android: <AndroidMark />,
  ios: <Apple aria-hidden size={32} />,
};

/** The release record, read once per visit; without it every card says "coming soon". */
function useReleaseRecord(): ReleaseRecord {
  const [release, setRelease] = useState<ReleaseRecord>(EMPTY_RELEASE);
  useEffect(() => {
    let live = true;
    fetch(serviceUrl(APP_VERSION_PATH))
      .then((response) => {
        if (!response.ok) throw new Error(`release record: HTTP ${response.status}`);
        return response.json();
      })
      .then(
        (answer: unknown) => live && setRelease(readReleaseRecord(answer)),
        // The page shows no error: the empty record already reads as "coming soon".
        () => {},
      );
    return () => {
      live = false;
    };
  }, []);
  return release;
}

/** QR images of the phone builds' addresses, made whenever one of them changes. */
function usePhoneQrs(
  addresses: Record<DownloadSystem, string>,
  makeQr: QrMaker,
): Partial<Record<DownloadSystem, string>> {
  const [images, setImages] = useState<Partial<Record<DownloadSystem, string>>>({});
  const android = addresses.android;
  const ios = addresses.ios;
  useEffect(() => {
    if (!android && !ios) return;
    let live = true;
    const wanted: [DownloadSystem, string][] = [
      ['android', android],
      ['ios', ios],
    ];
    for (const [system, address] of wanted) {
      if (!address) continue;
      makeQr(address).then(
        (image) => live && setImages((prev) => ({ ...prev, [system]: image })),
        // Without an image the card simply has no QR block.
        () => {},
      );
    }
    return () => {
      live = false;
    };
  }, [android, ios, makeQr]);
  return images;
}

const actionClass =
  'inline-flex h-10 w-full items-center justify-center gap-2 rounded-lg px-4 text-sm font-medium';

function DownloadCard({
  system,
  address,
  qr,
  recommended,
}: {
  system: DownloadSystem;
  address: string;
  qr: string | undefined;
  recommended: boolean;
}) {
  const t = useTexts('download');
  return (
    <li
      data-os={system}
      data-recommended={recommended ? '' : undefined}
      className={`relative flex flex-col items-center gap-2 rounded-2xl border bg-[var(--surface)] p-5 pt-7 text-center ${
        recommended
          ? 'order-first border-emerald-600 shadow-[0_0_0_3px_rgba(5,150,105,0.18),0_10px_30px_-10px_rgba(5,150,105,0.45)] sm:order-none dark:border-emerald-500'
          : 'border-[var(--border)]'
      }`}
    >
      {recommended && (
        <span className="absolute -top-3 left-1/2 -translate-x-1/2 whitespace-nowrap rounded-full bg-emerald-700 px-3 py-0.5 text-xs font-medium text-white">
          {t('recommended')}
        </span>
      )}
      <span className="text-[var(--foreground)]">{ICONS[system]}</span>
      <h2 className="text-base font-semibold">{t(`${system}Name`)}</h2>
      <p className="text-xs text-[var(--muted)]">{t(`${system}Meta`)}</p>
      <div className="mt-auto w-full pt-2">
        {address ? (
          <a
            href={address}
            download
            className={`${actionClass} bg-slate-900 text-white hover:bg-slate-800 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[var(--accent)] dark:bg-amber-500 dark:text-slate-950 dark:hover:bg-amber-400`}
          >
            <Download aria-hidden size={16} />
            {t('action')}
          </a>
        ) : (
          <span
            data-coming-soon=""
            className={`${actionClass} border border-dashed border-[var(--border)] text-[var(--muted)] select-none`}
          >
            {t('comingSoon')}
          </span>
        )}
      </div>
      {system === 'ios' && <p className="text-xs text-[var(--muted)]">{t('iosNote')}</p>}
      {address && qr && (
        <figure className="mt-2 flex flex-col items-center gap-1">
          <img
            src={qr}
            alt={t('scanToInstall')}
            width={96}
            height={96}
            className="h-24 w-24 rounded-md bg-white"
          />
          <figcaption className="text-xs text-[var(--muted)]">{t('scanToInstall')}</figcaption>
        </figure>
      )}
    </li>
  );
}

/** The shop's clients for every system, the visitor's own one first in line. */
export function DownloadScreen({ makeQr = makePhoneQr }: { makeQr?: QrMaker } = {}) {
  const t = useTexts('download');
  const release = useReleaseRecord();
  const [recommended] = useState(() =>
    typeof navigator === 'undefined' ? null : recommendedSystem(navigator.userAgent ?? ''),
  );
  const base = typeof document === 'undefined' ? 'http://localhost/' : document.baseURI;
  const addresses = Object.fromEntries(
    DOWNLOAD_SYSTEMS.map((system) => [
      system,
      resolveDownload(release.downloads[system], config.rpcUrl, base),
    ]),
  ) as Record<DownloadSystem, string>;
  const qrs = usePhoneQrs(addresses, makeQr);

  return (
    <section data-screen="download" className="mx-auto w-full max-w-[64rem] py-8 text-center">
      <header className="mb-10">
        <p
          data-release-version=""
          className="min-h-4 text-xs font-medium uppercase tracking-widest text-[var(--muted)]"
        >
          {release.version ? t('version', { version: release.version }) : ''}
        </p>
        <h1 className="mt-2 text-3xl font-semibold tracking-tight">{t('title')}</h1>
        <p className="mt-2 text-[var(--muted)]">{t('subtitle')}</p>
      </header>
      <ul className="grid grid-cols-1 gap-6 text-left sm:grid-cols-2 lg:grid-cols-4">
        {DOWNLOAD_SYSTEMS.map((system) => (
          <DownloadCard
            key={system}
            system={system}
            address={addresses[system]}
            qr={qrs[system]}
            recommended={recommended === system}
          />
        ))}
      </ul>
      <p className="mx-auto mt-10 max-w-2xl text-xs text-[var(--muted)]">{t('safetyNote')}</p>
      <p className="mt-3 text-sm">
        {t('webHint')}{' '}
        <LocaleLink
          href={PATHS.home}
          className="font-medium text-amber-800 underline underline-offset-2 dark:text-amber-400"
        >
          {t('openWeb')}
        </LocaleLink>
      </p>
    </section>
  );
}
