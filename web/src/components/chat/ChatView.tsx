import { useRef, useState } from 'react';
import type { CurrentConversation } from '../../hooks/useSessions';
import type { ChatModeKey } from '../../types/chat';
import type { Provider } from '../../types/settings';
import { ChatHeader } from './ChatHeader';
import { ChatInput } from './ChatInput';
import { ChatWarmup } from './ChatWarmup';
import type { ChatTheme } from './chatTheme';
import { MessageList, type MessageListHandle } from './MessageList';
import { useChatFlow } from './useChatFlow';

export interface ChatViewProps {
  currentConversation: CurrentConversation;
  workspacePath?: string | null;
  projectName?: string | null;
  theme: ChatTheme;
  backendPort?: number | null;
  // why the back end could not be started, for the note on a failed request
  backendProblem?: string | null;
  onUpdateSessionTitle?: (id: string, title: string) => Promise<string | undefined> | unknown;
  onNewSession?: (title: string) => string;
  providers?: Provider[];
  activeProviderId?: string;
  onActiveProviderChange?: (choiceId: string) => void;
  activeFileName?: string;
  onNewProject?: () => void;
  onOpenFolder?: () => void;
}

const INPUT_HINT = 'Enter 发送，Shift + Enter 换行，/ 命令，# 引用上下文，@ 选择智能体';

// The chat area: the hero and the composer while nothing is shown, else the header, the
// messages and the composer. The composer stays one element throughout, so what was chosen in
// it (agent, model) survives the first message.
export function ChatView({
  currentConversation,
  workspacePath,
  projectName,
  theme,
  backendPort,
  backendProblem,
  onUpdateSessionTitle,
  onNewSession,
  providers,
  activeProviderId,
  onActiveProviderChange,
  activeFileName,
  onNewProject,
  onOpenFolder,
}: ChatViewProps) {
  const list = useRef<MessageListHandle>(null);
  const [mode, setMode] = useState<ChatModeKey>('default');
  const flow = useChatFlow({
    currentConversation,
    workspacePath,
    providers,
    onNewSession,
    onUpdateSessionTitle,
    onActiveProviderChange,
    backendProblem,
    scrollToBottom: () => list.current?.scrollToBottom(),
  });
  const empty = flow.messages.length === 0 && !flow.isLoading;
  const sameProject = !!workspacePath && currentConversation.workspacePath === workspacePath;

  return (
    <main className={empty ? 'main-content empty-state' : 'main-content'}>
      {!empty && (
        <ChatHeader
          title={currentConversation.title}
          status={currentConversation.status}
          projectName={sameProject ? projectName : undefined}
        />
      )}
      <MessageList
        ref={list}
        messages={flow.messages}
        isLoading={flow.isLoading}
        theme={theme}
        onDeleteMessage={flow.deleteMessage}
      />
      <div className={empty ? 'empty-center-container' : 'chat-input-section'}>
        {empty && (
          <div className="empty-state-hero">
            <div className="hero-logo">WrenHaven</div>
            <div className="hero-slogan">做你想做的事</div>
          </div>
        )}
        <ChatInput
          onSend={flow.send}
          isLoading={flow.isLoading}
          onStop={flow.stop}
          providers={providers}
          activeProviderId={activeProviderId}
          onModelChange={flow.changeModel}
          activeFileName={activeFileName}
          backendPort={backendPort ?? undefined}
          showStartWork={!workspacePath}
          onNewProject={onNewProject}
          onOpenFolder={onOpenFolder}
          workspacePath={workspacePath ?? undefined}
          mode={empty ? mode : undefined}
          onModeChange={empty ? setMode : undefined}
        />
        <div className="input-footer">
          <span className="input-hint">{INPUT_HINT}</span>
        </div>
      </div>
      <ChatWarmup theme={theme} />
    </main>
  );
}
