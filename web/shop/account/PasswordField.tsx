import { Eye, EyeOff } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { inputClass } from './accountStyles';

export interface PasswordFieldProps {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  /** Run on Enter; it decides for itself whether there is anything to do. */
  onEnter?: () => void;
  autoComplete?: 'current-password' | 'new-password';
}

/** True for an Enter that is not confirming an input-method composition. */
export function isPlainEnter(event: KeyboardEvent): boolean {
  return event.key === 'Enter' && !event.nativeEvent.isComposing;
}

/** A password input with a button at its right edge that shows or hides the text. */
export function PasswordField(props: PasswordFieldProps) {
  const { value, onChange, placeholder, onEnter, autoComplete = 'current-password' } = props;
  const t = useTexts('account');
  const [visible, setVisible] = useState(false);
  const toggleLabel = visible ? t('hidePassword') : t('showPassword');
  return (
    <div className="relative">
      <input
        type={visible ? 'text' : 'password'}
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        autoComplete={autoComplete}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (!isPlainEnter(event)) return;
          event.preventDefault();
          onEnter?.();
        }}
        className={`${inputClass} pr-11`}
      />
      <button
        type="button"
        aria-label={toggleLabel}
        onClick={() => setVisible((was) => !was)}
        className="absolute inset-y-0 right-0 flex w-11 items-center justify-center rounded-r-lg text-muted hover:text-foreground focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-accent"
      >
        {visible ? <EyeOff aria-hidden size={18} /> : <Eye aria-hidden size={18} />}
      </button>
    </div>
  );
}
