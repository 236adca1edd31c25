import { Check, ChevronRight } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import { choosePlatform, zhOrEn, ALL_PLATFORMS, type PlatformChoice } from './choices';
import { FilterMenuTrigger } from './FilterMenuTrigger';
import { menuContentClass, menuItemClass } from './menuStyles';
import type { PlatformOption } from './pipeline';

interface PlatformFilterMenuProps {
  options: readonly PlatformOption[];
  value: PlatformChoice;
  onChange: (next: PlatformChoice) => void;
}

/** The button's text: platform and type, the platform alone, or "all categories". */
export function platformButtonLabel(
  options: readonly PlatformOption[],
  value: PlatformChoice,
  allLabel: string,
): string {
  const platform = options.find((option) => option.code === value.platform);
  if (!platform) return value.platform === 'all' ? allLabel : value.platform;
  const sub = platform.subcategories.find((option) => option.value === value.subcategory);
  return sub ? `${platform.label} · ${sub.label}` : platform.label;
}

function Mark({ on }: { on: boolean }) {
  return (
    <span className="flex w-4 shrink-0 justify-center">
      {on && <Check aria-hidden size={14} />}
    </span>
  );
}

/** Filter by platform, and within a platform by type through a side list. */
export function PlatformFilterMenu({ options, value, onChange }: PlatformFilterMenuProps) {
  const { locale } = useLocale();
  const t = useTexts('home');
  const allLabel = t('allCategories');
  const shown = platformButtonLabel(options, value, allLabel);
  const choose = (next: PlatformChoice) => onChange(choosePlatform(value, next));
  const isActive = (platform: string, subcategory: string) =>
    value.platform === platform && value.subcategory === subcategory;

  return (
    <DropdownMenu.Root modal={false}>
      <FilterMenuTrigger label={t('filterByCategory')} shown={shown} />
      <DropdownMenu.Portal>
        <DropdownMenu.Content align="start" sideOffset={6} className={menuContentClass}>
          <DropdownMenu.CheckboxItem
            checked={value.platform === 'all'}
            onSelect={() => onChange(ALL_PLATFORMS)}
            className={menuItemClass}
          >
            <Mark on={value.platform === 'all'} />
            {allLabel}
          </DropdownMenu.CheckboxItem>
          {options.map((option) =>
            option.subcategories.length === 0 ? (
              <DropdownMenu.CheckboxItem
                key={option.code}
                checked={isActive(option.code, 'all')}
                onSelect={() => choose({ platform: option.code, subcategory: 'all' })}
                className={menuItemClass}
              >
                <Mark on={isActive(option.code, 'all')} />
                {option.label}
              </DropdownMenu.CheckboxItem>
            ) : (
              <DropdownMenu.Sub key={option.code}>
                <DropdownMenu.SubTrigger className={menuItemClass}>
                  <Mark on={value.platform === option.code} />
                  <span className="flex-1">{option.label}</span>
                  <ChevronRight aria-hidden size={14} className="text-muted" />
                </DropdownMenu.SubTrigger>
                <DropdownMenu.Portal>
                  <DropdownMenu.SubContent sideOffset={4} className={menuContentClass}>
                    <DropdownMenu.CheckboxItem
                      checked={isActive(option.code, 'all')}
                      onSelect={() => choose({ platform: option.code, subcategory: 'all' })}
                      className={menuItemClass}
                    >
                      <Mark on={isActive(option.code, 'all')} />
                      {zhOrEn(locale, `全部${option.label}`, `All ${option.label}`)}
                    </DropdownMenu.CheckboxItem>
                    {option.subcategories.map((sub) => (
                      <DropdownMenu.CheckboxItem
                        key={sub.value}
                        checked={isActive(option.code, sub.value)}
                        onSelect={() => choose({ platform: option.code, subcategory: sub.value })}
                        className={menuItemClass}
                      >
                        <Mark on={isActive(option.code, sub.value)} />
                        {sub.label}
                      </DropdownMenu.CheckboxItem>
                    ))}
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
