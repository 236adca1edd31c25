import { Check, Languages } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { useId } from 'react';
import { useLocale } from '../i18n/LocaleProvider';
import { LOCALES, NATIVE_NAMES } from '../i18n/locales';
import { pickLabel } from './routeRules';
import { menuContentClass, menuItemClass, sidebarControlClass } from './sidebarStyles';

/** The language switcher of the expanded sidebar; its menu opens upwards. */
export function LanguageMenu() {
  const { locale, setLocale } = useLocale();
  const currentId = useId();
  // The button is named "Language" and shows the current language's own name. The name shown
  // is drawn by the style sheet so that it does not contradict the button's name; assistive
  // technology reads it as the button's description instead.
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger
        aria-label={pickLabel(locale, '语言', 'Language')}
        aria-describedby={currentId}
        className={`${sidebarControlClass} min-w-0 flex-1`}
      >
        <Languages aria-hidden size={16} className="shrink-0" />
        <span
          data-current-language={NATIVE_NAMES[locale]}
          className="truncate after:content-[attr(data-current-language)]"
        />
        <span id={currentId} hidden>
          {NATIVE_NAMES[locale]}
        </span>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content side="top" align="start" sideOffset={6} className={menuContentClass}>
          <DropdownMenu.RadioGroup value={locale} onValueChange={setLocale}>
            {LOCALES.map((code) => (
              <DropdownMenu.RadioItem key={code} value={code} lang={code} className={menuItemClass}>
                <span className="flex w-4 justify-center">
                  <DropdownMenu.ItemIndicator>
                    <Check aria-hidden size={14} />
                  </DropdownMenu.ItemIndicator>
                </span>
                {NATIVE_NAMES[code]}
              </DropdownMenu.RadioItem>
            ))}
          </DropdownMenu.RadioGroup>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
