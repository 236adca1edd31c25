import { MessageCircle } from 'lucide-react';
import type { Ref } from 'react';
import { useBottomBarVisible } from '../../chrome/bottomBarCounter';
import { useTexts } from '../../i18n/LocaleProvider';

// Above a screen's own bottom action bar the button rises clear of it; otherwise the shell may
// set its distance (the mobile shell does, for its tab bar).
const ABOVE_BOTTOM_BAR = 'calc(var(--safe-bottom) + 5rem)';
const DEFAULT_BOTTOM = 'var(--cs-bottom-offset, calc(var(--safe-bottom) + 1.5rem))';

/** The floating button that opens the chat, with the number of unread replies. */
export function ChatLauncher({
  ref,
  hidden,
  unread,
  onOpen,
  mobileShell,
}: {
  ref: Ref<HTMLButtonElement>;
  hidden: boolean;
  unread: number;
  onOpen: () => void;
  mobileShell: boolean;
}) {
  const t = useTexts('support');
  const barShown = useBottomBarVisible();
  // The mobile shell opens the chat from its own entries instead of a floating button.
  if (hidden || mobileShell) return null;
  return (
    <button
      ref={ref}
      type="button"
      onClick={onOpen}
      data-support-launcher=""
      style={{
        bottom: barShown ? ABOVE_BOTTOM_BAR : DEFAULT_BOTTOM,
        right: 'calc(var(--safe-right) + 1.5rem)',
      }}
      className="fixed z-50 flex h-14 w-14 items-center justify-center rounded-full bg-[var(--accent)] text-slate-950 shadow-lg transition-transform hover:scale-105 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[var(--accent)] motion-reduce:transition-none"
    >
      <MessageCircle aria-hidden size={26} />
      <span className="sr-only">{t('openAria')}</span>
      {unread > 0 && (
        <>
          <span
            aria-hidden
            className="absolute -right-1 -top-1 flex h-5 min-w-5 items-center justify-center rounded-full bg-red-500 px-1 text-[11px] font-semibold leading-none text-white ring-2 ring-[var(--background)]"
          >
            {unread > 9 ? '9+' : unread}
          </span>
          <span className="sr-only">{t('unreadAria', { count: unread })}</span>
        </>
      )}
    </button>
  );
}
