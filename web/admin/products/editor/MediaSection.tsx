import { useId, useRef, useState } from 'react';
import { toast } from '../../../core/toast';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { adminFetch } from '../../rpc/adminFetch';
import { inputClass, secondaryButtonClass } from '../../ui/styles';
import { readReply } from '../errorText';
import { sectionClass } from '../ui';

/** Uploads a picture; the service checks and names it and answers with its address. */
export async function uploadImage(file: File): Promise<string> {
  const response = await adminFetch(
    `/api/admin/images/upload?filename=${encodeURIComponent(file.name)}`,
    { method: 'POST', body: file },
  );
  const reply = await readReply(response);
  if (!response.ok || typeof reply.url !== 'string' || reply.url === '') {
    throw new Error('upload failed');
  }
  return reply.url;
}

export function MediaSection({
  image,
  onImage,
}: {
  image: string;
  onImage: (url: string) => void;
}) {
  const t = useAdminTexts();
  const fileInput = useRef<HTMLInputElement>(null);
  const urlId = useId();
  const [uploading, setUploading] = useState(false);

  async function onFile(file: File | undefined) {
    if (!file) return;
    setUploading(true);
    try {
      onImage(await uploadImage(file));
      toast.success(t('imageUploadSuccess'));
    } catch {
      // The form keeps what it had; the staff may paste an address instead.
      toast.error(t('imageUploadFail'));
    } finally {
      setUploading(false);
      if (fileInput.current) fileInput.current.value = '';
    }
  }

  return (
    <section className={sectionClass}>
      <h4 className="font-medium">{t('sectionMedia')}</h4>
      <p className="text-xs text-[var(--muted-foreground)]">{t('imageUploadHint')}</p>
      <div className="flex items-center gap-3">
        {image ? (
          <img
            src={image}
            alt=""
            width={64}
            height={64}
            className="h-16 w-16 rounded-lg object-cover"
          />
        ) : (
          <div className="flex h-16 w-16 items-center justify-center rounded-lg border border-dashed border-[var(--border)] text-xs text-[var(--muted-foreground)]">
            {t('imagePlaceholder')}
          </div>
        )}
        <button
          type="button"
          className={secondaryButtonClass}
          disabled={uploading}
          aria-busy={uploading}
          onClick={() => fileInput.current?.click()}
        >
          {t('uploadImage')}
        </button>
        <input
          ref={fileInput}
          type="file"
          accept="image/*"
          className="hidden"
          aria-label={t('uploadImage')}
          onChange={(event) => void onFile(event.target.files?.[0])}
        />
      </div>
      <label htmlFor={urlId} className="block text-sm">
        {t('imageUrl')}
      </label>
      <input
        id={urlId}
        className={inputClass}
        value={image}
        onChange={(event) => onImage(event.target.value)}
      />
    </section>
  );
}
