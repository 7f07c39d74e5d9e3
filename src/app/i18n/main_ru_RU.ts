<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>loginView</name>
    <message>
        <source>autentification.checkuserLabel</source>
        <translation>Проверяем учётную запись…</translation>
    </message>
    <message>
        <source>autentification.applysettingsLabel</source>
        <translation>Загружаем настройки…</translation>
    </message>
    <message>
        <source>autentification.notvalid.label</source>
        <translation>Неверный логин или пароль</translation>
    </message>
    <message>
        <source>autentification.deny.label</source>
        <translation>Доступ запрещён</translation>
    </message>
    <message>
        <source>autentification.servicenotavaible.label</source>
        <translation>Сервер недоступен. Попробуйте позже.</translation>
    </message>
    <message>
        <source>autentification.locked.label</source>
        <translation>Слишком много неудачных попыток входа. Подождите %1 мин и попробуйте снова.</translation>
    </message>
    <message>
        <source>loginView.title</source>
        <translation>Вход в систему</translation>
    </message>
    <message>
        <source>loginView.subtitle</source>
        <translation>Расписание врача стоматологической клиники</translation>
    </message>
    <message>
        <source>loginButton.label</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>orvantaButton.label</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>loginTextInput.prompt</source>
        <translation>Логин</translation>
    </message>
    <message>
        <source>passwordTextInput.prompt</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>autoLogin.label</source>
        <translation>Запомнить меня</translation>
    </message>
    <message>
        <source>preLabel.title</source>
        <translation>Демонстрационный сервер</translation>
    </message>
    <message>
        <source>preLabel.text</source>
        <translation>Данные демонстрационной учётной записи уже введены. Нажмите «Войти».</translation>
    </message>
    <message>
        <source>cancelButton.label</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>autentification.cancelled.label</source>
        <translation>Вход отменён.</translation>
    </message>
    <message>
        <source>autentification.sessionEnded.label</source>
        <translation>Сервер клиники больше не знает вашего входа. Войдите ещё раз.</translation>
    </message>
    <message>
        <source>autentification.notRemembered.label</source>
        <translation>Защищённое хранилище устройства не отвечает: пароль не запомнен, в следующий раз войдите вручную.</translation>
    </message>
    <message>
        <source>settingsLink.label</source>
        <translation>Настройки сервера</translation>
    </message>
</context>
<context>
    <name>doctorsSheduleView</name>
    <message>
        <source>taskpatient_itemrenderer.task_interval_minutesLabel</source>
        <translation>мин</translation>
    </message>
    <message>
        <source>addtask_itemrenderer.getLabelString</source>
        <translation>Свободное время</translation>
    </message>
    <message>
        <source>refreshButton.label</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>setNowDate.label</source>
        <translation>Сегодня</translation>
    </message>
    <message>
        <source>calendarButton.label</source>
        <translation>Календарь</translation>
    </message>
    <message>
        <source>serviceButton.label</source>
        <translation>Ещё</translation>
    </message>
    <message>
        <source>settingsButton.label</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>logoutButton.label</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>reloadButton.label</source>
        <translation>Попробовать ещё раз</translation>
    </message>
    <message>
        <source>errorContainer.message</source>
        <translation>Не удалось загрузить расписание. Проверьте соединение с сервером.</translation>
    </message>
    <message>
        <source>tasksList.empty</source>
        <translation>На этот день в расписании ничего нет</translation>
    </message>
    <message numerus="yes">
        <source>daySummary.appointments</source>
        <translation>
            <numerusform>%n запись</numerusform>
            <numerusform>%n записи</numerusform>
            <numerusform>%n записей</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>daySummary.firstVisits</source>
        <translation>
            <numerusform>%n первичный визит</numerusform>
            <numerusform>%n первичных визита</numerusform>
            <numerusform>%n первичных визитов</numerusform>
        </translation>
    </message>
    <message>
        <source>daySummary.freeHoursMinutes</source>
        <translation>свободно %1&#xa0;ч&#xa0;%2&#xa0;мин</translation>
    </message>
    <message>
        <source>daySummary.freeHours</source>
        <translation>свободно %1&#xa0;ч</translation>
    </message>
    <message>
        <source>daySummary.freeMinutes</source>
        <translation>свободно %1&#xa0;мин</translation>
    </message>
    <message>
        <source>todayButton.label</source>
        <translation>Сегодня</translation>
    </message>
    <message>
        <source>tasksList.pullHint</source>
        <translation>Потяните, чтобы обновить</translation>
    </message>
    <message>
        <source>tasksList.releaseHint</source>
        <translation>Отпустите, чтобы обновить</translation>
    </message>
    <message>
        <source>cancelLoadButton.label</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>tasksList.loading</source>
        <translation>Расписание дня загружается</translation>
    </message>
    <message>
        <source>tasksList.readAt</source>
        <translation>Список по состоянию на %1</translation>
    </message>
    <message>
        <source>besideMove.unsaved</source>
        <translation>В открытой форме есть несохранённые данные. Сохраните её или закройте.</translation>
    </message>
    <message>
        <source>besideMove.waiting</source>
        <translation>Открытый экран ждёт ответа сервера. Дождитесь его.</translation>
    </message>
    <message>
        <source>besideMove.discard</source>
        <translation>Отбросить данные</translation>
    </message>
    <message>
        <source>besideMove.keep</source>
        <translation>Вернуться к форме</translation>
    </message>
    <message>
        <source>row.accessible.free</source>
        <translation>свободное время %1, записать</translation>
    </message>
    <message>
        <source>row.accessible.from</source>
        <translation>с %1</translation>
    </message>
    <message>
        <source>row.accessible.firstVisit</source>
        <translation>первичный визит</translation>
    </message>
    <message>
        <source>row.accessible.next</source>
        <translation>следующая запись</translation>
    </message>
    <message>
        <source>nowLine.accessible</source>
        <translation>Сейчас %1</translation>
    </message>
    <message>
        <source>calendarDateSpinner.title</source>
        <translation>Выберите дату</translation>
    </message>
    <message>
        <source>keptCopy.readAt</source>
        <translation>Нет сети · данные на %1</translation>
    </message>
    <message>
        <source>keptCopy.readOn</source>
        <translation>Нет сети · данные на %1, %2</translation>
    </message>
    <message>
        <source>keptCopy.reason</source>
        <translation>Запись, отмена и карточки пациентов ждут соединения.</translation>
    </message>
</context>
<context>
    <name>common</name>
    <message>
        <source>common.wheel.day</source>
        <translation>День</translation>
    </message>
    <message>
        <source>common.wheel.month</source>
        <translation>Месяц</translation>
    </message>
    <message>
        <source>common.wheel.year</source>
        <translation>Год</translation>
    </message>
    <message>
        <source>common.wheel.hour</source>
        <translation>Час</translation>
    </message>
    <message>
        <source>common.wheel.minute</source>
        <translation>Минуты</translation>
    </message>
</context>
<context>
    <name>faults</name>
    <message>
        <source>faults.unreachable</source>
        <translation>Не удалось связаться с сервером клиники. Проверьте соединение и попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>faults.invalidUrl</source>
        <translation>Адрес сервера в настройках непригоден.</translation>
    </message>
    <message>
        <source>faults.lost</source>
        <translation>Ответ сервера клиники не пришёл: соединение оборвалось или сервер не успел ответить.</translation>
    </message>
    <message>
        <source>faults.badAnswer</source>
        <translation>Ответ сервера клиники не удалось прочитать.</translation>
    </message>
    <message>
        <source>faults.refused.conflict</source>
        <translation>Это время занято: у врача, на рабочем месте или у пациента уже есть приём.</translation>
    </message>
    <message>
        <source>faults.refused.notFound</source>
        <translation>На сервере клиники этой записи уже нет (приёма, пациента, кабинета или рабочего места).</translation>
    </message>
    <message>
        <source>faults.refused.authorization</source>
        <translation>Сервер клиники не разрешает этого вашей учётной записи.</translation>
    </message>
    <message>
        <source>faults.refused.authentication</source>
        <translation>Сервер клиники больше не знает вашего входа. Войдите ещё раз.</translation>
    </message>
    <message>
        <source>faults.refused.argument</source>
        <translation>Сервер клиники не принял введённые данные.</translation>
    </message>
    <message>
        <source>faults.refused.processing</source>
        <translation>Сервер клиники не смог это выполнить. Попробуйте позже.</translation>
    </message>
    <message>
        <source>faults.refused.other</source>
        <translation>Сервер клиники отказал.</translation>
    </message>
    <message>
        <source>faults.certificate</source>
        <translation>Сертификат сервера клиники отклонён: ему не доверяют или он выдан не для этого адреса.</translation>
    </message>
    <message>
        <source>faults.notGateway</source>
        <translation>По адресу сервера отвечает не шлюз клиники.</translation>
    </message>
    <message>
        <source>faults.cause.noAddress</source>
        <translation>Адрес сервера не задан. Введите его в настройках.</translation>
    </message>
    <message>
        <source>faults.cause.invalidAddress</source>
        <translation>Адрес сервера «%1» не может работать. %2</translation>
    </message>
    <message>
        <source>faults.cause.unreachable</source>
        <translation>По адресу «%1» никто не отвечает: сервер выключен, адрес или порт неверны или нет сети.</translation>
    </message>
    <message>
        <source>faults.cause.unreachableSecure</source>
        <translation>Не удалось установить шифрованное соединение с «%1»: сервер выключен, адрес или порт неверны или он не работает там по https.</translation>
    </message>
    <message>
        <source>faults.cause.noAnswer</source>
        <translation>«%1» не ответил вовремя.</translation>
    </message>
    <message>
        <source>faults.cause.certificate</source>
        <translation>Сертификат «%1» отклонён: ему не доверяют или он выдан не для этого адреса.</translation>
    </message>
    <message>
        <source>faults.cause.notGateway</source>
        <translation>По адресу «%1» отвечает сервер, но это не шлюз клиники: проверьте адрес и путь.</translation>
    </message>
    <message>
        <source>faults.cause.other</source>
        <translation>Адрес: «%1». %2</translation>
    </message>
</context>
<context>
    <name>serverAddress</name>
    <message>
        <source>serverAddress.empty</source>
        <translation>Введите адрес сервера.</translation>
    </message>
    <message>
        <source>serverAddress.scheme</source>
        <translation>Перед адресом может стоять только http:// или https://.</translation>
    </message>
    <message>
        <source>serverAddress.emptyHost</source>
        <translation>В адресе нет имени сервера или IP-адреса.</translation>
    </message>
    <message>
        <source>serverAddress.space</source>
        <translation>Адрес не может содержать пробелов.</translation>
    </message>
    <message>
        <source>serverAddress.query</source>
        <translation>Адрес не может содержать «?».</translation>
    </message>
    <message>
        <source>serverAddress.fragment</source>
        <translation>Адрес не может содержать «#».</translation>
    </message>
    <message>
        <source>serverAddress.port</source>
        <translation>Порт должен быть числом от 1 до 65535.</translation>
    </message>
    <message>
        <source>serverAddress.brackets</source>
        <translation>IPv6-адрес пишут в квадратных скобках, например [2001:db8::1]:8531.</translation>
    </message>
    <message>
        <source>serverAddress.invalid</source>
        <translation>Адрес содержит символы, недопустимые в адресе.</translation>
    </message>
</context>
</TS>
