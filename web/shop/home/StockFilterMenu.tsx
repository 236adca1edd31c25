import { Check } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { chooseStock } from './choices';
import { FilterMenuTrigger } from './FilterMenuTrigger';
import { menuContentClass, menuItemClass } from './menuStyles';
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
  const shown = entries.find(([option]) => option === value)?.[1] ?? entries[0][1];
  return (
    <DropdownMenu.Root modal={false}>
      <FilterMenuTrigger label={t('filterByStock')} shown={shown} />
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
