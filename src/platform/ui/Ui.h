// Everything of the platform's widget layer in one include.
#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Control.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ModalSeam.h"
#include "platform/ui/Object.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UnhandledException.h"
#include "platform/ui/Window.h"
