import { Check, ChevronDown } from 'lucide-react';
import { Select } from 'radix-ui';
import { useId } from 'react';
import { useLocale } from '../../core/i18n/LocaleProvider';
import type { PayOption } from '../../core/rpc/contract/nowpayments';
import { groupPayOptions, isPayOptionDisabled, payOptionMinimumText } from './payOptions';
import { isWebAddress } from './safeAddress';

export interface CryptoCurrencySelectProps {
  label: string;
  options: readonly PayOption[];
  value: string;
  onChange: (value: string) => void;
  /** The order total in dollars: currencies whose minimum is above it cannot be chosen. */
  totalUsd: number;
  /** Shown in place of the list when the service offers no currency. */
  emptyText: string;
}

function CurrencyMark({ option }: { option: PayOption }) {
  if (isWebAddress(option.logoUrl)) {
    return (
      <img
        src={option.logoUrl}
        alt=""
        width={20}
        height={20}
        draggable={false}
        className="h-5 w-5 shrink-0 rounded-full bg-white object-contain"
      />
    );
  }
  return (
    <span
      aria-hidden
      className="inline-flex h-5 w-5 shrink-0 items-center justify-center rounded-full bg-emerald-700 text-[10px] font-bold text-white uppercase"
    >
      {(option.label || option.value).charAt(0)}
    </span>
  );
}

/** The crypto currencies by network, each with its minimum; too-small totals grey them out. */
export function CryptoCurrencySelect(props: CryptoCurrencySelectProps) {
  const { label, options, value, onChange, totalUsd, emptyText } = props;
  const { locale } = useLocale();
  const triggerId = useId();
  const groups = groupPayOptions(options);

  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={triggerId} className="text-sm font-medium">
        {label}
      </label>
      {options.length === 0 ? (
        <p className="rounded-xl border border-border px-3 py-2.5 text-sm text-muted">
          {emptyText}
        </p>
      ) : (
        <Select.Root value={value} onValueChange={onChange}>
          <Select.Trigger
            id={triggerId}
            title={label}
            className="flex w-full items-center justify-between gap-2 rounded-xl border border-border bg-surface px-3 py-2.5 text-left text-sm focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
          >
            <Select.Value placeholder={label} />
            <Select.Icon>
              <ChevronDown aria-hidden size={16} className="text-muted" />
            </Select.Icon>
          </Select.Trigger>
          <Select.Portal>
            <Select.Content
              position="popper"
              sideOffset={4}
              className="z-50 max-h-80 w-(--radix-select-trigger-width) overflow-hidden rounded-xl border border-border bg-surface text-foreground shadow-xl"
            >
              <Select.Viewport className="p-1">
                {groups.map((group) => (
                  <Select.Group key={group.key}>
                    <Select.Label className="px-2 pt-2 pb-1 text-xs font-semibold text-muted">
                      {locale === 'zh' ? group.titleZh : group.titleEn}
                    </Select.Label>
                    {group.options.map((option) => (
                      <Select.Item
                        key={option.value}
                        value={option.value}
                        disabled={isPayOptionDisabled(option, totalUsd)}
                        className="relative flex cursor-default items-center gap-2 rounded-lg py-2 pr-2 pl-7 text-sm outline-none select-none data-disabled:opacity-50 data-highlighted:bg-border/60"
                      >
                        <Select.ItemIndicator className="absolute left-2">
                          <Check aria-hidden size={14} />
                        </Select.ItemIndicator>
                        <Select.ItemText>
                          <span className="flex items-center gap-2">
                            <CurrencyMark option={option} />
                            {option.label}
                          </span>
                        </Select.ItemText>
                        <span className="ml-auto text-xs text-muted tabular-nums">
                          {payOptionMinimumText(option)}
                        </span>
                      </Select.Item>
                    ))}
                  </Select.Group>
                ))}
              </Select.Viewport>
            </Select.Content>
          </Select.Portal>
        </Select.Root>
      )}
    </div>
  );
}
