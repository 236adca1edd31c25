// Holiday copy and thought-stream feeds: text areas whose lines the service keeps.
import { useState } from 'react';
import type { FxConfig, HolidayCopy, HolidayInfo } from '../../core/rpc/contract/effects';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { badgeClass, rowClass } from '../products/ui';
import { Collapsible } from '../settings/Collapsible';
import { TextAreaField } from '../settings/TextAreaField';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { textLines } from './fxRules';
import { hintClass, Placeholder, useSaveStep } from './petShared';

const rowsFor = (text: string) => Math.min(8, Math.max(2, text.split('\n').length));

function HolidayEditor(props: { holiday: HolidayInfo; copy: HolidayCopy | undefined }) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const set = rpc.settings.setHolidayCopy.useMutation();
  const save = useSaveStep();
  const [zh, setZh] = useState(props.copy?.zh.join('\n') ?? '');
  const [en, setEn] = useState(props.copy?.en.join('\n') ?? '');
  const send = (zhLines: string[], enLines: string[]) =>
    save(
      () => set.mutateAsync({ key: props.holiday.key, zh: zhLines, en: enLines }),
      (reply) => t(reply?.cleared ? 'petHolidayCleared' : 'petHolidaySaved'),
      () => utils.settings.getHolidayCopies.invalidate(),
    );
  return (
    <div className="mt-2 space-y-2">
      <TextAreaField
        label={t('petHolidayZhLabel')}
        value={zh}
        rows={rowsFor(zh)}
        placeholder={props.holiday.greetings.zh.join('\n')}
        onChange={setZh}
        hint={null}
      />
      <TextAreaField
        label={t('petHolidayEnLabel')}
        value={en}
        rows={rowsFor(en)}
        placeholder={props.holiday.greetings.en.join('\n')}
        onChange={setEn}
        hint={<p className={hintClass}>{t('petHolidayHint')}</p>}
      />
      <div className="flex gap-2">
        <button
          type="button"
          className={primaryButtonClass}
          disabled={set.isPending}
          onClick={() => void send(textLines(zh), textLines(en))}
        >
          {t('settingsSave')}
        </button>
        {props.copy && (
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={set.isPending}
            onClick={() => {
              setZh('');
              setEn('');
              void send([], []);
            }}
          >
            {t('petHolidayClear')}
          </button>
        )}
      </div>
    </div>
  );
}

export function HolidayCard({ config }: { config: FxConfig | undefined }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const copies = rpc.settings.getHolidayCopies.useQuery();
  const [open, setOpen] = useState<string | null>(null);
  return (
    <Collapsible title={t('petHolidayTitle')} desc={t('petHolidayDesc')}>
      {!config || copies.isPending ? (
        <Placeholder count={3} />
      ) : (
        <div className="space-y-2">
          {config.library.holidays.map((h) => {
            const copy = copies.data?.find((c) => c.key === h.key);
            return (
              <div key={h.key} className={rowClass}>
                <button
                  type="button"
                  aria-expanded={open === h.key}
                  className="flex w-full items-center gap-2 text-left"
                  onClick={() => setOpen(open === h.key ? null : h.key)}
                >
                  <span className="font-medium">{language === 'en' ? h.en : h.zh}</span>
                  <code className="text-xs text-[var(--muted)]">{h.key}</code>
                  <span className={badgeClass}>
                    {t(copy ? 'petHolidayCustomized' : 'petHolidayDefault')}
                  </span>
                </button>
                {open === h.key && <HolidayEditor holiday={h} copy={copy} />}
              </div>
            );
          })}
        </div>
      )}
    </Collapsible>
  );
}

export function ThinkRssCard() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const query = rpc.settings.getPetThinkRss.useQuery();
  const set = rpc.settings.setPetThinkRss.useMutation();
  const save = useSaveStep();
  const [typed, setTyped] = useState<string | null>(null);
  const stored = query.data?.value ?? '';
  const text = typed ?? stored;
  const submit = async () => {
    const reply = await save(
      () => set.mutateAsync({ value: text }),
      () => t('settingsSaved'),
      () => utils.settings.getPetThinkRss.invalidate(),
    );
    if (reply) setTyped(reply.urls.join('\n'));
  };
  return (
    <Collapsible title={t('petThinkRssTitle')} desc={t('petThinkRssDesc')}>
      {query.isPending ? (
        <Placeholder />
      ) : (
        <div className="space-y-2">
          <TextAreaField
            label={t('petThinkRssLabel')}
            value={text}
            rows={Math.min(8, Math.max(3, text.split('\n').length))}
            placeholder={'https://example.com/feed.xml\nhttps://news.example.org/rss'}
            onChange={setTyped}
            hint={
              <>
                <p className={hintClass}>{t('petThinkRssHint', { max: query.data?.max ?? 3 })}</p>
                <p className={hintClass}>
                  {t('petThinkRssValid', { count: query.data?.urls.length ?? 0 })}
                </p>
              </>
            }
          />
          <button
            type="button"
            className={primaryButtonClass}
            disabled={text.trim() === stored.trim() || set.isPending}
            onClick={() => void submit()}
          >
            {t('settingsSave')}
          </button>
        </div>
      )}
    </Collapsible>
  );
}
