import { useId, useRef, useState } from 'react';
import { rpc } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { TextAreaField } from '../settings/TextAreaField';
import { DialogFrame } from '../ui/DialogFrame';
import { inputClass, secondaryButtonClass } from '../ui/styles';
import {
  draftSkill,
  failureText,
  importSkillFromUrl,
  importSkillZip,
  type SkillImportReply,
} from './skillApi';

const IMPORTED_NAME = 'imported skill';

/** Imports a skill from a drafted or pasted SKILL.md, an address or a zip archive. */
export function SkillImportDialog(props: {
  onClose: () => void;
  onImported: (slug: string) => void;
}) {
  const t = useAdminTexts();
  const upsert = rpc.prompts.upsertSkill.useMutation();
  const importText = rpc.prompts.importSkill.useMutation();
  const [description, setDescription] = useState('');
  const [url, setUrl] = useState('');
  const [text, setText] = useState('');
  const [busy, setBusy] = useState<'gen' | 'url' | 'zip' | null>(null);
  const zipInput = useRef<HTMLInputElement>(null);
  const descId = useId();
  const urlId = useId();

  // An address or archive import is stored as a new skill with the files the service sent.
  const store = async (reply: SkillImportReply, done: string) => {
    const saved = await upsert.mutateAsync({
      name: reply.name?.trim() || IMPORTED_NAME,
      description: reply.description ?? '',
      files: reply.files ?? [],
    });
    toast.success(done);
    props.onImported(saved.slug);
  };

  const generate = async () => {
    if (!description.trim()) {
      toast.error(t('skillGenNeedDesc'));
      return;
    }
    setBusy('gen');
    try {
      const reply = await draftSkill(description.trim());
      if (reply.skillMd) {
        setText(reply.skillMd);
        toast.success(t('skillGenDone'));
      } else {
        toast.error(reply.error || t('skillGenFail'));
      }
    } catch (error) {
      toast.error(failureText(error, t('skillGenFail')));
    } finally {
      setBusy(null);
    }
  };

  const fromUrl = async () => {
    if (!url.trim()) {
      toast.error(t('skillImportUrlEmpty'));
      return;
    }
    setBusy('url');
    try {
      const reply = await importSkillFromUrl(url.trim());
      if (!reply.files) throw new Error(reply.error || t('skillImportUrlFail'));
      await store(reply, t('skillImported'));
    } catch (error) {
      toast.error(failureText(error, t('skillImportUrlFail')));
    } finally {
      setBusy(null);
    }
  };

  const fromZip = async (file: File) => {
    setBusy('zip');
    try {
      const reply = await importSkillZip(file);
      if (!reply.files) throw new Error(reply.error || t('skillZipFail'));
      await store(reply, t('skillZipImported'));
    } catch (error) {
      toast.error(failureText(error, t('skillZipFail')));
    } finally {
      setBusy(null);
      if (zipInput.current) zipInput.current.value = '';
    }
  };

  const fromText = async () => {
    if (!text.trim()) {
      toast.error(t('skillImportEmpty'));
      return;
    }
    try {
      const saved = await importText.mutateAsync({ text });
      toast.success(t('skillImported'));
      setText('');
      setDescription('');
      setUrl('');
      props.onImported(saved.slug);
    } catch (error) {
      toast.error(failureText(error, t('skillSaveFail')));
    }
  };

  return (
    <DialogFrame
      title={t('skillImportTitle')}
      confirm={t('skillImportConfirmBtn')}
      cancel={t('skillCancelBtn')}
      busy={importText.isPending}
      disabled={busy !== null}
      onConfirm={() => void fromText()}
      onClose={props.onClose}
      wide
    >
      <section className="space-y-1">
        <label htmlFor={descId} className="block text-xs font-medium text-[var(--muted)]">
          {t('skillGenLabel')}
        </label>
        <div className="flex gap-2">
          <input
            id={descId}
            value={description}
            placeholder={t('skillGenPlaceholder')}
            className={inputClass}
            onChange={(event) => setDescription(event.target.value)}
          />
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={busy !== null}
            aria-busy={busy === 'gen'}
            onClick={() => void generate()}
          >
            {t('skillGenBtn')}
          </button>
        </div>
      </section>
      <section className="space-y-1">
        <label htmlFor={urlId} className="block text-xs font-medium text-[var(--muted)]">
          {t('skillImportUrlLabel')}
        </label>
        <div className="flex gap-2">
          <input
            id={urlId}
            type="url"
            value={url}
            placeholder={t('skillImportUrlPlaceholder')}
            className={inputClass}
            onChange={(event) => setUrl(event.target.value)}
          />
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={busy !== null}
            aria-busy={busy === 'url'}
            onClick={() => void fromUrl()}
          >
            {t('skillImportUrlBtn')}
          </button>
        </div>
      </section>
      <section>
        <button
          type="button"
          className={secondaryButtonClass}
          disabled={busy !== null}
          aria-busy={busy === 'zip'}
          onClick={() => zipInput.current?.click()}
        >
          {busy === 'zip' ? t('skillUploading') : t('skillImportZip')}
        </button>
        <input
          ref={zipInput}
          type="file"
          accept=".zip,application/zip"
          className="hidden"
          aria-label={t('skillImportZip')}
          onChange={(event) => {
            const file = event.target.files?.[0];
            if (file) void fromZip(file);
          }}
        />
      </section>
      <TextAreaField
        label={t('skillImportTextLabel')}
        rows={10}
        value={text}
        placeholder={t('skillImportPlaceholder')}
        onChange={setText}
        hint={null}
      />
    </DialogFrame>
  );
}
