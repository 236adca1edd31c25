import { CircleUser } from 'lucide-react';
import { AlertDialog, DropdownMenu } from 'radix-ui';
import { useState } from 'react';
import { useSidebarCollapsed } from '../../core/chrome/DesktopChromeSlots';
import { Hint } from '../../core/chrome/Hint';
import {
  menuContentClass,
  menuItemClass,
  sidebarControlClass,
} from '../../core/chrome/sidebarStyles';
import { useChromeTexts } from '../i18n/AdminMessages';
import { useAdminSession } from '../session/AdminSessionProvider';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';

/** The administrator's corner of the desktop sidebar: the e-mail and a confirmed sign-out. */
export function AdminAccountMenu() {
  const t = useChromeTexts();
  const collapsed = useSidebarCollapsed();
  const { email, logout } = useAdminSession();
  const [confirming, setConfirming] = useState(false);
  const label = t('adminAccountLabel');
  return (
    <>
      <DropdownMenu.Root modal={false}>
        <Hint label={label} enabled={collapsed}>
          <DropdownMenu.Trigger
            aria-label={collapsed ? label : undefined}
            className={`${sidebarControlClass} w-full rounded-full`}
          >
            <CircleUser aria-hidden size={16} className="shrink-0" />
            {!collapsed && <span className="truncate font-medium">{label}</span>}
          </DropdownMenu.Trigger>
        </Hint>
        <DropdownMenu.Portal>
          <DropdownMenu.Content
            side="top"
            align="start"
            sideOffset={6}
            className={menuContentClass}
          >
            <DropdownMenu.Label className="truncate px-2 py-1.5 text-xs text-[var(--muted)]">
              {email || '—'}
            </DropdownMenu.Label>
            <DropdownMenu.Separator className="my-1 h-px bg-[var(--border)]" />
            <DropdownMenu.Item
              onSelect={() => setConfirming(true)}
              className={`${menuItemClass} text-red-600 dark:text-red-400`}
            >
              {`🚪 ${t('adminLogout')}`}
            </DropdownMenu.Item>
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
      <AlertDialog.Root open={confirming} onOpenChange={setConfirming}>
        <AlertDialog.Portal>
          <AlertDialog.Overlay className="fixed inset-0 z-[80] bg-black/50" />
          <AlertDialog.Content className="fixed top-1/2 left-1/2 z-[80] w-[min(92vw,380px)] -translate-x-1/2 -translate-y-1/2 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5 text-[var(--foreground)] shadow-xl">
            <AlertDialog.Title className="text-base font-semibold">
              {t('adminLogoutConfirmTitle')}
            </AlertDialog.Title>
            <AlertDialog.Description className="mt-2 text-sm text-[var(--muted)]">
              {t('adminLogoutConfirmDesc')}
            </AlertDialog.Description>
            <div className="mt-5 flex justify-end gap-2">
              <AlertDialog.Cancel className={secondaryButtonClass}>
                {t('adminLogoutCancel')}
              </AlertDialog.Cancel>
              <AlertDialog.Action className={primaryButtonClass} onClick={logout}>
                {t('adminLogout')}
              </AlertDialog.Action>
            </div>
          </AlertDialog.Content>
        </AlertDialog.Portal>
      </AlertDialog.Root>
    </>
  );
}
