import { Check, ChevronDown } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { useId } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { chooseStock } from './choices';
import { drawnValueClass, filterButtonClass, menuContentClass, menuItemClass } from './menuStyles';
import type { StockFilter } from './pipeline';

interface StockFilterMenuProps {
  value: StockFilter;
  onChange: (next: StockFilter) => void;
}

/** Filter by stock: everything, in stock only, or sold out only. */
export function StockFilterMenu({ value, onChange }: StockFilterMenuProps) {
  const t = useTexts('home');
  const entries: Array<[StockFilter, string]> = [
    ['all', t('allStatus')],
    ['in_stock', t('filterInStock')],
    ['out_of_stock', t('filterOutOfStock')],
  ];
  const valueId = useId();
  const shown = entries.find(([option]) => option === value)?.[1] ?? entries[0][1];
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger
        aria-label={t('filterByStock')}
        aria-describedby={valueId}
        className={filterButtonClass}
      >
        <span aria-hidden data-value={shown} className={drawnValueClass} />
        <span id={valueId} hidden>
          {shown}
        </span>
        <ChevronDown aria-hidden size={15} className="shrink-0 text-muted" />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content align="start" sideOffset={6} className={menuContentClass}>
          {entries.map(([option, label]) => (
            <DropdownMenu.CheckboxItem
              key={option}
              checked={value === option}
              onSelect={() => onChange(option === 'all' ? 'all' : chooseStock(value, option))}
              className={menuItemClass}
            >
              <span className="flex w-4 shrink-0 justify-center">
                {value === option && <Check aria-hidden size={14} />}
              </span>
              {label}
            </DropdownMenu.CheckboxItem>
          ))}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
