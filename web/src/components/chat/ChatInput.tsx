import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ClipboardEvent,
  type FormEvent,
  type KeyboardEvent,
} from 'react';
import { fileService } from '../../services/fileService';
import type { ChatModeKey, ContextTag, InputAttachment, SendOptions } from '../../types/chat';
import type { Provider } from '../../types/settings';
import { Icon } from '../shared/Icon';
import { AttachmentPreview } from './AttachmentPreview';
import {
  largePastedText,
  pastedFile,
  readPastedFile,
  readPickedFiles,
  removeContextTag,
} from './attachments';
import { AutocompleteList } from './AutocompleteList';
import { DEFAULT_AGENT } from './chatPresets';
import { ContextTags } from './ContextTags';
import { buildModelChoices, choiceLabel, pickChoice } from './modelChoices';
import { ModelPicker } from './ModelPicker';
import { ModePicker } from './ModePicker';
import { StartWorkPanel } from './StartWorkPanel';
import {
  agentSuggestions,
  commandSuggestions,
  fileSuggestions,
  type Suggestion,
} from './suggestions';
import { detectTrigger, type Trigger } from './triggers';
import { useComposition } from './useComposition';
import { useOutsidePress } from './useOutsidePress';
import { useSlashCommands, useWorkspaceFiles } from './useSuggestionSources';

const MAX_INPUT_HEIGHT = 200;

export interface ChatInputProps {
  onSend?: (text: string, options: SendOptions) => void;
  isLoading?: boolean;
  onStop?: () => void;
  providers?: Provider[];
  activeProviderId?: string;
  onModelChange?: (choiceId: string) => void;
  activeFileName?: string;
  backendPort?: number | null;
  showStartWork?: boolean;
  onNewProject?: () => void;
  onOpenFolder?: () => void;
  workspacePath?: string | null;
  mode?: string;
  onModeChange?: (mode: ChatModeKey) => void;
}

const NO_PROVIDERS: Provider[] = [];

export function ChatInput({
  onSend,
  isLoading = false,
  onStop,
  providers = NO_PROVIDERS,
  activeProviderId,
  onModelChange,
  activeFileName,
  backendPort,
  showStartWork = false,
  onNewProject,
  onOpenFolder,
  workspacePath,
  mode = 'default',
  onModeChange,
}: ChatInputProps) {
  const [text, setText] = useState('');
  const [agent, setAgent] = useState(DEFAULT_AGENT);
  const [tags, setTags] = useState<ContextTag[]>([]);
  const [attachments, setAttachments] = useState<InputAttachment[]>([]);
  const [trigger, setTrigger] = useState<Trigger | null>(null);
  const [selected, setSelected] = useState(0);
  const [choiceId, setChoiceId] = useState('');

  const input = useRef<HTMLTextAreaElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const caretAfterDraw = useRef<number | null>(null);
  const composition = useComposition();
  const slash = useSlashCommands(backendPort);
  const files = useWorkspaceFiles(workspacePath);

  const choices = useMemo(() => buildModelChoices(providers), [providers]);
  useEffect(() => {
    setChoiceId((current) => pickChoice(providers, choices, activeProviderId, current));
    // the choice follows the list and the settings' active provider only
  }, [choices, activeProviderId]);
  const chosen = choices.find((choice) => choice.id === choiceId);

  // Every edit under a trigger is a request; the sources fetch only what they do not hold.
  const requestCommands = slash.request;
  const requestFiles = files.request;
  useEffect(() => {
    if (trigger?.kind === 'command') requestCommands();
    if (trigger?.kind === 'context') requestFiles();
  }, [trigger, requestCommands, requestFiles]);

  const suggestions = useMemo((): Suggestion[] => {
    if (!trigger) return [];
    if (trigger.kind === 'command') return commandSuggestions(slash.commands, trigger.query);
    if (trigger.kind === 'agent') return agentSuggestions(trigger.query);
    return workspacePath ? fileSuggestions(files.files, trigger.query) : [];
  }, [trigger, slash.commands, files.files, workspacePath]);
  const listShown = trigger !== null && suggestions.length > 0;
  const closeList = useCallback(() => setTrigger(null), []);
  useOutsidePress([list], closeList, listShown);

  // The box grows with its text up to a limit; the caret of an applied item is placed once
  // the new text is drawn.
  useLayoutEffect(() => {
    const box = input.current;
    if (!box) return;
    box.style.height = 'auto';
    box.style.height = Math.min(box.scrollHeight, MAX_INPUT_HEIGHT) + 'px';
    if (caretAfterDraw.current !== null) {
      box.focus();
      box.setSelectionRange(caretAfterDraw.current, caretAfterDraw.current);
      caretAfterDraw.current = null;
    }
  }, [text]);

  const edit = (value: string, caret: number) => {
    setText(value);
    setTrigger(detectTrigger(value, caret));
    setSelected(0);
  };

  const attachReferenced = (file: ContextTag) => {
    fileService.readFile(file.path).then(
      (content) =>
        setAttachments((held) =>
          held.some((a) => a.path === file.path)
            ? held
            : [...held, { id: file.path, name: file.name, type: 'text', content, path: file.path }],
        ),
      () => setTags((held) => (held.some((tag) => tag.id === file.id) ? held : [...held, file])),
    );
  };

  const apply = (item: Suggestion) => {
    if (!trigger) return;
    let insert: string;
    if (item.kind === 'command') {
      insert = '/' + item.command.name;
    } else if (item.kind === 'agent') {
      insert = '@' + item.agent.name + ' ';
      setAgent(item.agent.id);
    } else {
      insert = '#' + item.file.name + ' ';
      attachReferenced(item.file);
    }
    setText(text.slice(0, trigger.start) + insert + text.slice(trigger.end));
    caretAfterDraw.current = trigger.start + insert.length;
    setTrigger(null);
  };

  const send = () => {
    if (!text.trim()) return;
    onSend?.(text, {
      model: choices.length > 0 ? choiceId : '',
      modelName: chosen?.model ?? choiceId,
      agent,
      contexts: [...tags],
      attachments: [...attachments],
    });
    setText('');
    setTags([]);
    setAttachments([]);
    setTrigger(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // An Enter that commits an input-method composition belongs to the input method.
    if (composition.isComposing(event)) return;
    if (listShown) {
      const count = suggestions.length;
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        const step = event.key === 'ArrowDown' ? 1 : count - 1;
        setSelected((index) => (index + step) % count);
        return;
      }
      if (event.key === 'Tab' || (event.key === 'Enter' && !event.shiftKey)) {
        event.preventDefault();
        apply(suggestions[Math.min(selected, count - 1)]);
        return;
      }
      if (event.key === 'Escape') {
        event.preventDefault();
        setTrigger(null);
        return;
      }
    }
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      send();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const file = pastedFile(event.clipboardData);
    if (!file) {
      const large = largePastedText(event.clipboardData);
      if (!large) return;
      event.preventDefault();
      setAttachments((held) => [...held, large]);
      return;
    }
    event.preventDefault();
    readPastedFile(file).then(
      (attachment) => setAttachments((held) => [...held, attachment]),
      (error) => console.warn('[ChatInput] 读取粘贴的文件失败:', error),
    );
  };

  const pickFiles = async () => {
    const picked = await fileService.openFileDialog({ multiple: true });
    if (!picked) return;
    const paths = Array.isArray(picked) ? picked : [picked];
    const added = await readPickedFiles(paths, attachments);
    if (added.length === 0) return;
    setAttachments((held) => [
      ...held,
      ...added.filter((a) => !held.some((h) => h.path !== undefined && h.path === a.path)),
    ]);
  };

  const removeTag = (id: string) => {
    const next = removeContextTag(text, tags, id);
    setTags(next.tags);
    setText(next.text);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    send();
  };

  return (
    <div className="chat-input-wrapper">
      <div className="input-area">
        {listShown && trigger && (
          <AutocompleteList
            kind={trigger.kind}
            items={suggestions}
            selected={selected}
            onHover={setSelected}
            onApply={apply}
            listRef={list}
          />
        )}
        {attachments.length > 0 && (
          <AttachmentPreview
            attachments={attachments}
            onRemove={(id) => setAttachments((held) => held.filter((a) => a.id !== id))}
          />
        )}
        {tags.length > 0 && <ContextTags tags={tags} onRemove={removeTag} />}
        <form className="input-container" onSubmit={submit}>
          <div className="input-row">
            <textarea
              ref={input}
              className="message-input"
              rows={1}
              value={text}
              placeholder={chosen ? choiceLabel(chosen) : '输入消息...'}
              onChange={(event) => edit(event.target.value, event.target.selectionStart)}
              onKeyDown={onKeyDown}
              onPaste={onPaste}
              {...composition.handlers}
            />
            {isLoading && onStop && (
              <button type="button" className="stop-button" title="停止生成" onClick={onStop}>
                <Icon name="close" size={14} />
              </button>
            )}
            <button type="submit" className="send-button" disabled={!text.trim()}>
              <Icon name="send" size={14} />
            </button>
          </div>
          <div className="input-bottom-bar">
            <ModePicker mode={mode} onModeChange={onModeChange} />
            <ModelPicker
              choices={choices}
              chosenId={choiceId}
              onPick={(id) => {
                setChoiceId(id);
                onModelChange?.(id);
              }}
            />
            <button
              type="button"
              className="toolbar-btn"
              title="添加附件"
              onClick={() => void pickFiles()}
            >
              <Icon name="attach" size={14} />
            </button>
            {activeFileName && (
              <span className="input-active-file" title={activeFileName}>
                <Icon name="file" size={12} />
                <span className="input-active-file-name">{activeFileName}</span>
              </span>
            )}
          </div>
        </form>
      </div>
      {showStartWork && <StartWorkPanel onNewProject={onNewProject} onOpenFolder={onOpenFolder} />}
    </div>
  );
}
