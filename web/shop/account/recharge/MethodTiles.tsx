import { Bitcoin, MessageCircle, Wallet, type LucideIcon } from 'lucide-react';
import { useId } from 'react';
import { useTexts } from '../../../core/i18n/LocaleProvider';
import type { RechargeMethod } from '../../../core/rpc/contract/account';
import { toast } from '../../../core/toast';

const tileClass =
  'relative flex flex-col items-center gap-1.5 rounded-xl border-2 px-2 py-3 text-sm font-medium ' +
  'transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent';
const tileOn = 'border-emerald-600 bg-emerald-50 dark:border-emerald-400 dark:bg-emerald-950/40';
const tileOff = 'border-border hover:bg-black/5 dark:hover:bg-white/10';

function Tile(props: {
  icon: LucideIcon;
  name: string;
  on: boolean;
  onPress: () => void;
  tag?: string;
}) {
  const { icon: Icon, name, on, onPress, tag } = props;
  return (
    <button
      type="button"
      aria-pressed={tag ? undefined : on}
      aria-disabled={tag ? true : undefined}
      onClick={onPress}
      className={`${tileClass} ${tag ? 'cursor-not-allowed border-border opacity-60' : on ? tileOn : tileOff}`}
    >
      <Icon aria-hidden size={22} />
      <span>{name}</span>
      {tag && (
        <span className="rounded-full bg-border px-1.5 text-[10px] leading-4 text-foreground">
          {tag}
        </span>
      )}
    </button>
  );
}

/** WeChat Pay and crypto, with Alipay shown ahead of its arrival. */
export function MethodTiles(props: {
  value: RechargeMethod;
  onChange: (m: RechargeMethod) => void;
}) {
  const { value, onChange } = props;
  const t = useTexts('account');
  const labelId = useId();
  return (
    <div className="flex flex-col gap-2">
      <span id={labelId} className="text-sm font-medium">
        {t('payMethod')}
      </span>
      <div role="group" aria-labelledby={labelId} className="grid grid-cols-3 gap-2">
        <Tile
          icon={MessageCircle}
          name={t('wechat')}
          on={value === 'weixin'}
          onPress={() => onChange('weixin')}
        />
        <Tile
          icon={Bitcoin}
          name={t('crypto')}
          on={value === 'nowpayments'}
          onPress={() => onChange('nowpayments')}
        />
        <Tile
          icon={Wallet}
          name={t('alipay')}
          on={false}
          tag={t('comingSoon')}
          onPress={() => toast.message(t('comingSoon'))}
        />
      </div>
    </div>
  );
}
