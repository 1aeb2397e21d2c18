/*
 * Writes the status and the log to their labels each update, if both are set.
 */
#include "TesterView.h"

#include "TesterLog.h"
#include "server/Protocol.h"

namespace zv {

void TesterView::Update() {
  if (Status && Data) Status->text = "Stato: " + protocol::EnumToString(Data->ServerStatus);
  if (LogText && Lines) LogText->text = Lines->text();
}

}  // namespace zv
