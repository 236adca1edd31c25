import { Check, ChevronDown, ChevronRight } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { menuContentClass, menuItemClass } from '../../core/chrome/sidebarStyles';
import type { CategoryGroup } from '../../core/rpc/contract/unifiedProducts';
import { rpc } from '../../core/rpc/hooks';
import { useAdminLanguage, type AdminLanguage } from '../i18n/AdminMessages';
import { secondaryButtonClass } from '../ui/styles';

export interface CategoryChoice {
  category: string;
  subcategory: string;
}

interface Option {
  code: string;
  label: string;
  subs: Array<{ code: string; label: string; count: number }>;
}

const byLabel = (a: { label: string }, b: { label: string }) => a.label.localeCompare(b.label);

/** Platforms and their subcategories, each list sorted by its label in the console's language. */
export function categoryOptions(groups: readonly CategoryGroup[], language: AdminLanguage) {
  const label = (zh: string | undefined, en: string | undefined, code: string) =>
    (language === 'en' ? en : zh) || code;
  return groups
    .map<Option>((group) => ({
      code: group.platform,
      label: label(group.labelZh, group.labelEn, group.platform),
      subs: group.subcategories
        .map((sub) => ({
          code: sub.subcategory,
          label: label(sub.labelZh, sub.labelEn, sub.subcategory),
          count: sub.productCount ?? 0,
        }))
        .sort(byLabel),
    }))
    .sort(byLabel);
}

function Mark({ on }: { on: boolean }) {
  return (
    <span className="flex w-4 shrink-0 justify-center">
      {on && <Check aria-hidden size={14} />}
    </span>
  );
}

/** Two-level product type filter; choosing the entry already chosen clears the choice. */
export function CategoryPicker({
  label,
  value,
  onChange,
}: {
  label: string;
  value: CategoryChoice;
  onChange: (next: CategoryChoice) => void;
}) {
  const language = useAdminLanguage();
  const { data } = rpc.unifiedProducts.categories.useQuery(undefined, { staleTime: 60_000 });
  const options = categoryOptions(data ?? [], language);
  const allLabel = language === 'en' ? 'All categories' : '全部分类';
  const none = { category: '', subcategory: '' };
  const is = (category: string, subcategory: string) =>
    value.category === category && value.subcategory === subcategory;
  const choose = (category: string, subcategory: string) =>
    onChange(is(category, subcategory) ? none : { category, subcategory });

  const platform = options.find((option) => option.code === value.category);
  const sub = platform?.subs.find((option) => option.code === value.subcategory);
  const shown = !value.category
    ? allLabel
    : `${platform?.label ?? value.category}${value.subcategory ? ` · ${sub?.label ?? value.subcategory}` : ''}`;

  const item = (category: string, subcategory: string, text: string) => (
    <DropdownMenu.CheckboxItem
      key={`${category}/${subcategory}`}
      checked={is(category, subcategory)}
      onSelect={() => choose(category, subcategory)}
      className={menuItemClass}
    >
      <Mark on={is(category, subcategory)} />
      {text}
    </DropdownMenu.CheckboxItem>
  );

  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger className={`${secondaryButtonClass} max-w-64`}>
        <span className="text-[var(--muted)]">{label}</span>
        <span className="truncate">{shown}</span>
        <ChevronDown aria-hidden size={15} className="shrink-0" />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content align="start" sideOffset={6} className={menuContentClass}>
          <DropdownMenu.CheckboxItem
            checked={!value.category}
            onSelect={() => onChange(none)}
            className={menuItemClass}
          >
            <Mark on={!value.category} />
            {allLabel}
          </DropdownMenu.CheckboxItem>
          {options.map((option) =>
            option.subs.length === 0 ? (
              item(option.code, '', option.label)
            ) : (
              <DropdownMenu.Sub key={option.code}>
                <DropdownMenu.SubTrigger className={menuItemClass}>
                  <Mark on={value.category === option.code} />
                  <span className="flex-1">{option.label}</span>
                  <ChevronRight aria-hidden size={14} />
                </DropdownMenu.SubTrigger>
                <DropdownMenu.Portal>
                  <DropdownMenu.SubContent sideOffset={4} className={menuContentClass}>
                    {item(
                      option.code,
                      '',
                      language === 'en' ? `All ${option.label}` : `全部${option.label}`,
                    )}
                    {option.subs.map((s) => item(option.code, s.code, `${s.label} (${s.count})`))}
                  </DropdownMenu.SubContent>
                </DropdownMenu.Portal>
              </DropdownMenu.Sub>
            ),
          )}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
