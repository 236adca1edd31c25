import { CircleUser, LogIn, LogOut } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { useState, type ReactNode } from 'react';
import { useTexts } from '../i18n/LocaleProvider';
import { LocaleLink, useAppRouter } from '../nav';
import { useCustomerSession } from '../session';
import { useDesktopChromeSlots } from './DesktopChromeSlots';
import { Hint } from './Hint';
import {
  accentTextClass,
  menuContentClass,
  menuItemClass,
  sidebarControlClass,
} from './sidebarStyles';
import { PATHS } from '../nav/paths';

export function formatBalance(balance: number): string {
  return `$${(Number.isFinite(balance) ? balance : 0).toFixed(2)}`;
}

function MenuLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <DropdownMenu.Item asChild className={menuItemClass}>
      <LocaleLink href={href}>{children}</LocaleLink>
    </DropdownMenu.Item>
  );
}

function SignInButton({ collapsed }: { collapsed: boolean }) {
  const t = useTexts('account');
  const router = useAppRouter();
  const { refetch } = useCustomerSession();
  const { renderSignInDialog } = useDesktopChromeSlots();
  const [open, setOpen] = useState(false);
  const label = t('login');
  return (
    <>
      <Hint label={label} enabled={collapsed}>
        <button
          type="button"
          aria-label={collapsed ? label : undefined}
          onClick={() => (renderSignInDialog ? setOpen(true) : router.push(PATHS.account))}
          className={`${sidebarControlClass} w-full`}
        >
          <LogIn aria-hidden size={16} className="shrink-0" />
          {!collapsed && <span className="truncate">{label}</span>}
        </button>
      </Hint>
      {renderSignInDialog?.({
        open,
        onOpenChange: setOpen,
        onSuccess: () => {
          setOpen(false);
          refetch();
        },
      })}
    </>
  );
}

/** The customer's corner of the sidebar: sign in, or the balance and a menu of the account. */
export function CustomerAccountMenu({ collapsed }: { collapsed: boolean }) {
  const t = useTexts('account');
  const { isLoggedIn, balance, email, logout } = useCustomerSession();
  if (!isLoggedIn) return <SignInButton collapsed={collapsed} />;

  const money = formatBalance(balance);
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger
        aria-label={`${t('title')} ${money}`}
        className={`${sidebarControlClass} w-full`}
      >
        <CircleUser aria-hidden size={16} className="shrink-0" />
        {!collapsed && <span className="truncate font-medium tabular-nums">{money}</span>}
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content side="top" align="start" sideOffset={6} className={menuContentClass}>
          <MenuLink href={PATHS.account}>
            <span className="flex min-w-0 flex-col">
              <span className="font-medium">{t('title')}</span>
              <span className="truncate text-xs text-[var(--muted)]">{email}</span>
            </span>
          </MenuLink>
          <DropdownMenu.Separator className="my-1 h-px bg-[var(--border)]" />
          <MenuLink href={PATHS.recharge}>
            <span className="font-semibold tabular-nums">{money}</span>
            <span className={`ml-auto text-xs ${accentTextClass}`}>{t('recharge')}</span>
          </MenuLink>
          <MenuLink href={PATHS.ledger}>{t('ledger')}</MenuLink>
          <MenuLink href={PATHS.orderSearch}>{t('myOrders')}</MenuLink>
          <MenuLink href={PATHS.security}>{t('security')}</MenuLink>
          <DropdownMenu.Separator className="my-1 h-px bg-[var(--border)]" />
          <DropdownMenu.Item onSelect={logout} className={`${menuItemClass} text-red-600`}>
            <LogOut aria-hidden size={14} />
            {t('logout')}
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
