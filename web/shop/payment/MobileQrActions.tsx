import { Download, MessageCircle } from 'lucide-react';
import { useRef } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { toast } from '../../core/toast';
import { mobilePlugins, openWeChatApp } from './mobileShell';
import type { QrSaver } from './useQrSaver';

// A second tap while the switch to WeChat is under way would open it twice.
export const OPEN_WECHAT_GUARD_MS = 2000;

const buttonClass =
  'inline-flex items-center justify-center gap-2 rounded-full px-4 py-2 text-sm font-medium focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none disabled:opacity-60';

/** Mobile shell only: keep the code in the album and jump to WeChat to scan it from there. */
export function MobileQrActions({ saver }: { saver: QrSaver }) {
  const t = useTexts('pay');
  const lastOpen = useRef<number | null>(null);

  const openWeChat = async () => {
    const now = Date.now();
    if (lastOpen.current !== null && now - lastOpen.current < OPEN_WECHAT_GUARD_MS) return;
    lastOpen.current = now;
    const opened = await openWeChatApp(mobilePlugins(), (address) => {
      window.location.href = address;
    });
    if (!opened) toast.error(t('openWechatFail'));
  };

  return (
    <div className="flex w-full flex-col items-center gap-2 text-xs text-muted">
      {saver.canSave ? (
        <>
          <button
            type="button"
            disabled={saver.saving}
            aria-busy={saver.saving}
            onClick={() => void saver.save()}
            className={`${buttonClass} bg-emerald-600 text-white hover:bg-emerald-700`}
          >
            <Download aria-hidden size={16} />
            {saver.saving ? t('saving') : saver.saved ? `✓ ${t('saveQrDone')}` : t('saveQr')}
          </button>
          <p>{t('pressToSave')}</p>
        </>
      ) : (
        <p>{t('saveQrManual')}</p>
      )}
      <button
        type="button"
        onClick={() => void openWeChat()}
        className={`${buttonClass} border border-emerald-600 text-emerald-700 hover:bg-emerald-50 dark:text-emerald-300 dark:hover:bg-emerald-950`}
      >
        <MessageCircle aria-hidden size={16} />
        {t('openWechat')}
      </button>
      <p>{t('scanFromAlbum')}</p>
    </div>
  );
}
